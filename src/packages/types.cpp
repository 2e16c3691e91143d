/*
 * Enters the types of the package system in the reflection registry through one function, after
 * those of the resource system. Nothing else happens here, and the includes are there for the
 * types that the lists name.
 */
#include "packages/types.h"

#include "packages/catalog/package_utils.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/download/download_handler.h"
#include "packages/download/download_manager.h"
#include "packages/download/file_savers.h"
#include "packages/download/http_file_downloader.h"
#include "packages/download/speed_limiter.h"
#include "packages/download/stagehost_web_request_downloader.h"
#include "packages/downloads/batch_download_package_listener.h"
#include "packages/downloads/download_complete_listener.h"
#include "packages/downloads/package_download_handler.h"
#include "packages/groups/package_group.h"
#include "packages/installer/remote_package_installer.h"
#include "packages/manager/package_manager.h"
#include "packages/manager/version_compare.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue.h"
#include "packages/queues/download_queue_manager.h"
#include "packages/silent/silent_downloader.h"
#include "reflect/registry.h"
#include "resources/types.h"

namespace ostrel::packages {

// A type gets in only by being named in a list. A new class therefore needs an entry below as well
// as its header above.
void RegisterTypes() {
  resources::RegisterTypes();
  Register<PackageInfo, SingleABPackageInfo, MultiABPackageInfo, PackageGroupInfo,
           RemoteResConfig>();
  Register<IPackagePacker, PackageDefaultPacker, PackageZIPPacker, PackageUtils>();
  Register<ITick, PackageManager, VersionCompare>();
  // A nested type such as StateCode can be named only where its enclosing class is complete, so
  // the full installer header is needed and a forward declaration would not compile.
  Register<RemotePackageInstaller, RemotePackageInstaller::StateCode, ShowDownloadSpeed>();
  Register<SilentDownloader, SilentDownloader::SilentDownloadState, CreatePreloadFile>();
  // The download engine.
  Register<ISpeedRestricted, SpeedLimiter, DownloadFileSaver, DiskFileSaver, MemorySaver,
           EmptySaver, IDownloadHandlerReceiver, DownloadHandlerReceiverListener, DownloadHandler,
           HttpFileDownloader, HttpFileDownloader2, HttpFileDownloader3,
           StagehstWebRequestDownloader, StagehstWebRequestABDownloader, DownloadManager,
           DownloadManagerUpdater>();
  // Queues, shared package downloads, batches and groups.
  Register<DownloadState, DownloadQueue::QueueState, PackageGroup::DownloadFileErrorHandMethod>();
  // DownloadQueue and PackageGroup are entered here, but their nested types stand in the call
  // before. A renamed or removed nested type has to be followed up there.
  Register<IPackageDownloadReceiver, PackageDownloadHandler, PackageDownloadHandlerProxy,
           DownloadQueue, DownloadPolicy, DefaultDownloadPolicy, DownloadQueueManager,
           BatchDownloadPackageListener, DownloadCompleteListener, PackageGroup>();
}

}  // namespace ostrel::packages
