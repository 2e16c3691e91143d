#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/json.h"
#include "sdk_infra/http/download_manager.h"
#include "sdk_infra/panels/single_ui.h"

namespace ostrel::engine {
class WebRequest;
}

namespace ostrel::sdk_infra {

/// The SDK's HTTP client. A request ends in one of its callbacks, on the main thread, and is never
/// retried; a status of 400 or more is an error whose text is the status line. Addresses are http
/// or https, except where a member says otherwise.
class TovinNetwork final : public TovinSingleUI<TovinNetwork> {
  OSTREL_CLASS(TovinNetwork, TovinSingleUI<TovinNetwork>, "TovinSpace")

 public:
  using OnSuc = Callback<void(const std::string& body)>;
  using OnError = Callback<void(const std::string& message)>;
  using OnProgress = Callback<void(int64_t downloadedBytes, int64_t totalBytes)>;
  /// A chunk is stored: call DownloadBreakpoint again, with the same arguments, for the next.
  using OnContinue = Callback<void(const std::string& loadPath, const std::string& savePath)>;

  static constexpr const char* kBusyText = "当前已有下载任务，本次下载无效!";
  /// The calls are small: whatever the server sends, each of the requests below but a download's
  /// ends within this many seconds. A download's deadline gives way to the time that the size the
  /// server announces takes at the floor. Their other bounds are those of every web request.
  static inline double deadline = 30;
  /// Seconds between a try of DoDownload that lost its connection and the next, which resumes it.
  static inline double listRetryPause = 1;

  // These carry the session's headers and hide the spinner at their end. A blank address fails
  // inside the call.
  void DoGet(std::string url, OnSuc onSuc, OnError onError, bool showLoading = true,
             bool addCommon = true);
  /// A form of the members of `paramsDic`. A null one has no fields, not even the common ones.
  void DoPost(std::string url, Json paramsDic, OnSuc onSuc, OnError onError,
              bool showLoading = true, bool addCommon = true);
  /// A GET of an address that the app has made itself, which may name a local file.
  void DoGetOwnFile(std::string url, OnSuc onSuc, OnError onError);

  // The rest have no session headers and no spinner.
  void DoPostJson(std::string url, std::string jsonData, OnSuc onSuc, OnError onError);
  void DoPostJson(std::string url, const Json& headerDict, std::string jsonData, OnSuc onSuc,
                  OnError onError);
  void UploadFile(std::string url, const std::string& filepath, OnSuc onSuc, OnError onError);
  /// Takes a local file too. The text comes percent-encoded, and a failure is a success.
  void DoGetLocalFileContent(std::string filePath, OnSuc onSuc);
  /// The file is replaced only once the body is whole; `onSuc` gets its path. A try that loses its
  /// connection is resumed, and so is, at the next call, a download that was cut short or killed
  /// (see ResumableFetch).
  void DoDownload(std::string url, std::string path, OnProgress onProgress, OnSuc onSuc,
                  OnError onError);
  /// Adds about one MiB to the file.
  void DownloadBreakpoint(std::string loadPath, std::string savePath, OnProgress onProgress,
                          OnSuc onSuc, OnError onError, OnContinue onContinue);

  // One job is polled at a time; these refuse another, with false and without a callback.
  /// On the downloader's workers.
  bool MultiDownload(const std::shared_ptr<DownloadTask>& task);
  /// File by file, without digests.
  bool DownloadNew(const std::shared_ptr<DownloadTask>& task);

  bool IsDownloading() const { return downloadTask != nullptr; }
  /// Makes the running job fail with that message, and waits until it writes no more.
  void AbortDownload(const std::string& message);

  static void ShowLoading();
  static void HideLoading();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Call(const Ref<WebRequest>& request, OnSuc onSuc, OnError onError);
  bool Accept(const std::shared_ptr<DownloadTask>& task);
  void ReportProgress(const DownloadTask& task);

  std::shared_ptr<DownloadTask> downloadTask;
  tovin_space::DownloadManager downloadManager;
  // Neither is reset for a new job, whose first speed is taken against the last job's report.
  int64_t lastCallbackTimeStamp = 0;
  int64_t lastCallbackSize = 0;
  /// Newest first.
  std::deque<int64_t> speeds;
};

}  // namespace ostrel::sdk_infra
