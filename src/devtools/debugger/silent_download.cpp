#include "devtools/debugger/silent_download.h"

namespace ostrel::devtools {

Callback<void()>& SilentDownload::pauseOperation() {
  static Callback<void()> operation;
  return operation;
}

Callback<void()>& SilentDownload::resumeOperation() {
  static Callback<void()> operation;
  return operation;
}

void SilentDownload::Pause() {
  if (auto pause = pauseOperation()) pause();
}

void SilentDownload::Resume() {
  if (auto resume = resumeOperation()) resume();
}

}  // namespace ostrel::devtools
