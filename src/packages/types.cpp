#include "packages/types.h"

#include "packages/download/download_handler.h"
#include "packages/download/download_manager.h"
#include "packages/download/file_savers.h"
#include "packages/download/http_file_downloader.h"
#include "packages/download/speed_limiter.h"
#include "packages/download/stagehost_web_request_downloader.h"
#include "reflect/registry.h"
#include "resources/types.h"

namespace ostrel::packages {

void RegisterTypes() {
  resources::RegisterTypes();
  // The download engine.
  Register<SpeedLimiter, DownloadFileSaver, DiskFileSaver, MemorySaver, EmptySaver,
           IDownloadHandlerReceiver, DownloadHandlerReceiverListener, DownloadHandler,
           HttpFileDownloader, HttpFileDownloader2, HttpFileDownloader3,
           StagehstWebRequestDownloader, StagehstWebRequestABDownloader, DownloadManager,
           DownloadManagerUpdater>();
}

}  // namespace ostrel::packages
