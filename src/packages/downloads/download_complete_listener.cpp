/*
 * Passes the success or failure of a package download to the callbacks set on it, and drops them
 * together with the waiting bundle paths when it goes back to its pool.
 */
#include "packages/downloads/download_complete_listener.h"

#include "reflect/type_builder.h"

namespace ostrel::packages {

void DownloadCompleteListener::OnFailed(PackageDownloadHandler&, int32_t errorCode,
                                        const std::string& message) {
  // The callbacks are optional; an unset one is skipped.
  if (auto failed = OnFailed_) failed(errorCode, message);
}

void DownloadCompleteListener::OnSuccess(PackageDownloadHandler&) {
  if (auto succeeded = OnSuccess_) succeeded();
}

void DownloadCompleteListener::OnRecycled() {
  ++generation_;
  countedInWait = false;
  OnSuccess_ = {};
  OnFailed_ = {};
  WaitLoadAbPathList.clear();
}

void DownloadCompleteListener::Describe(TypeBuilder<DownloadCompleteListener>& type) {
  type.Implements<IPackageDownloadReceiver>().Field("WaitLoadAbPathList",
                                                    &DownloadCompleteListener::WaitLoadAbPathList);
}

}  // namespace ostrel::packages
