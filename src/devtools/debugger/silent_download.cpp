#include "devtools/debugger/silent_download.h"

#include "engine/scene/console.h"

// The background downloader of the packages folder; a build without it has no background download
// to start or pause.
#if __has_include("packages/silent/silent_downloader.h")
#include "packages/silent/silent_downloader.h"
#define OSTREL_HAS_SILENT_DOWNLOADER 1
#endif

namespace ostrel::devtools {

void SilentDownload::StartDown() {
  Console::Log("开始");
#ifdef OSTREL_HAS_SILENT_DOWNLOADER
  packages::SilentDownloader::Resume();
#endif
}

void SilentDownload::PauseDown() {
  Console::Log("暂停");
#ifdef OSTREL_HAS_SILENT_DOWNLOADER
  packages::SilentDownloader::Pause();
#endif
}

}  // namespace ostrel::devtools
