#include "devtools/debugger/silent_download.h"

#include "engine/scene/console.h"
#include "packages/silent/silent_downloader.h"

namespace ostrel::devtools {

void SilentDownload::StartDown() {
  Console::Log("开始");
  packages::SilentDownloader::Resume();
}

void SilentDownload::PauseDown() {
  Console::Log("暂停");
  packages::SilentDownloader::Pause();
}

}  // namespace ostrel::devtools
