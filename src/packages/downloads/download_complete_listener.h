#pragma once

#include <string>
#include <vector>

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

  /// The bundles that wait for the package, in request order.
  std::vector<std::string> WaitLoadAbPathList;
  Callback<void()> OnSuccess_;
  Callback<void(int32_t errorCode, const std::string& message)> OnFailed_;
};

}  // namespace ostrel::packages
