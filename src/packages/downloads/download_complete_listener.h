#pragma once

#include <string>
#include <vector>

#include "packages/collections/simple_object_pool.h"
#include "packages/downloads/package_download_receiver.h"
#include "reflect/callback.h"

namespace ostrel::packages {

/// Waits for the package download of a bundle load and hands its result on. Pooled.
class DownloadCompleteListener final : public Object,
                                       public IPackageDownloadReceiver,
                                       public ISimpleObjectPoolItem {
  OSTREL_CLASS(DownloadCompleteListener, Object, "")

 public:
  void OnStart(PackageDownloadHandler&) override {}
  void OnStop(PackageDownloadHandler&) override {}
  void OnPause(PackageDownloadHandler&) override {}
  void OnResume(PackageDownloadHandler&) override {}
  void OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                const std::string& message) override;
  void OnSuccess(PackageDownloadHandler& handler) override;
  void OnProgressChanged(PackageDownloadHandler&) override {}
  void OnReceiveData(PackageDownloadHandler&, uint64_t, bool) override {}

  void OnSpwaned() override {}
  void OnRecycled() override;

  /// Moves on each time the listener goes back to its pool, so that a deferred step of an earlier
  /// use can tell that it is stale.
  uint64_t Generation() const { return generation_; }

  /// The bundles that wait for the package, in request order.
  std::vector<std::string> WaitLoadAbPathList;
  /// Whether the download counts in the manager's waitLoadCount now.
  bool countedInWait = false;
  Callback<void()> OnSuccess_;
  Callback<void(int32_t errorCode, const std::string& message)> OnFailed_;

 private:
  uint64_t generation_ = 0;
};

}  // namespace ostrel::packages
