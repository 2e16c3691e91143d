#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/device/web_request.h"
#include "packages/download/download_handler.h"

namespace ostrel::packages {

/// A transport through the engine's web request, on the main thread: no resume and no pacing. Its
/// progress follows the request frame by frame.
class StagehstWebRequestDownloader : public DownloadHandler {
  OSTREL_CLASS(StagehstWebRequestDownloader, DownloadHandler, "Ostrel.Download")

 public:
  StagehstWebRequestDownloader(std::string url, Ref<DownloadFileSaver> saver);

  bool SupportInterruptRecovery() const override { return false; }
  /// The request's progress; 0 without one.
  float GetProgress() const override;
  void Tick(float deltaTime) override;

 protected:
  void OnBeforeDownloading() override {}
  void OnDownloading(int64_t startRange, DownloadCompletion done) override;
  void OnAfterDownloading() override {}
  void OnCancelDownloading() override;

  /// Makes and sends the request of one attempt.
  virtual Ref<engine::WebRequest> NewRequest();
  /// What a successful request gives; the plain transport writes the body to the sink.
  virtual DownloadResult TakeResult(engine::WebRequest& request);

  Ref<engine::WebRequest> stagehostWebRequest;
  float lastProgress = 0;
  int64_t lastReceiveLength = 0;
  /// Grows at every attempt and every cancel; an attempt that is no longer current is cancelled.
  std::atomic<int> version{0};

 private:
  void AccountReceived();
};

/// The same, keeping the body as an asset bundle built in memory instead of writing it.
class StagehstWebRequestABDownloader : public StagehstWebRequestDownloader {
  OSTREL_CLASS(StagehstWebRequestABDownloader, StagehstWebRequestDownloader, "Ostrel.Download")

 public:
  using StagehstWebRequestDownloader::StagehstWebRequestDownloader;

  /// The bundle of the last successful request, or none.
  const Ref<engine::AssetBundle>& GetDownloadedDatas() const { return downloadedDatas_; }

 protected:
  DownloadResult TakeResult(engine::WebRequest& request) override;

 private:
  Ref<engine::AssetBundle> downloadedDatas_;
};

}  // namespace ostrel::packages
