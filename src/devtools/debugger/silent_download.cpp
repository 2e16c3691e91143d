#include "devtools/debugger/silent_download.h"

#include "engine/scene/console.h"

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

void SilentDownload::StartDown() {
  Console::Log("开始");
  Resume();
}

void SilentDownload::PauseDown() {
  Console::Log("暂停");
  Pause();
}

}  // namespace ostrel::devtools
