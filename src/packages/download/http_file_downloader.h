#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/cancellation.h"
#include "base/files.h"
#include "base/http.h"
#include "packages/download/download_handler.h"

namespace ostrel::packages {

/// The HTTP transport: one GET from the first byte that the sink lacks, read block by block into
/// the transfer buffer and paced by the limiter, on the pool. One time limit covers the whole
/// attempt, and a floor of speed catches a server that trickles or falls silent sooner. Only http
/// and https, redirects too, with certificates verified.
class HttpFileDownloader : public DownloadHandler {
  OSTREL_CLASS(HttpFileDownloader, DownloadHandler, "Ostrel.Download")

 public:
  /// Connections to one host at once.
  static constexpr int kConnectionsPerHost = 15;
  /// The bounds of every attempt that starts later, each member as HttpBounds says; the attempt's
  /// time limit (`AsyncDownloadTimeout`), where there is one, replaces the deadline (the
  /// alternatives: the waits for the answer and for each read). The floor: a body slower than
  /// `minSpeed` bytes a second over `minSpeedTime` seconds of waiting for it fails the attempt as
  /// its time limit does; time under the limiter does not count. Without a time limit or a wait
  /// for the answer, an answer that has not started after `minSpeedTime` seconds fails so too.
  /// 0 is no bound. Lua sees the floor and its span as `minSpeed` and `minSpeedTime`.
  static inline SharedHttpBounds Bounds{
      HttpBounds{.floor = HttpBounds::kFloor, .span = HttpBounds::kSpan}};

  HttpFileDownloader(std::string url, Ref<DownloadFileSaver> saver);

  bool IsUseBuffer() const override { return true; }
  bool SupportInterruptRecovery() const override { return true; }
  bool MultiThreadSupport() const override { return true; }

 protected:
  void OnBeforeDownloading() override {}
  void OnDownloading(int64_t startRange, DownloadCompletion done) override;
  void OnAfterDownloading() override {}
  void OnCancelDownloading() override;

  /// What the alternatives check of an answer before its body; a failure result, or none.
  virtual std::optional<DownloadResult> CheckResponse(const HttpResponse& response,
                                                      int64_t startRange);
  /// One limit for the whole attempt, the waits for the limiter included.
  virtual void SetTimeLimits(HttpRequest& request, double seconds);
  /// The result of a limit that ran out.
  virtual DownloadResult TimedOut(const Error& error);
  DownloadResult Fetch(int64_t startRange);

 private:
  static void SetBounds(HttpRequest& request, double timeLimit);
  /// A body to the disk takes its room there as it grows.
  DownloadResult ReadBody(HttpResponse& response, int64_t startRange, int64_t contentLength,
                          const Cancellation& cancellation,
                          std::optional<base::files::RoomForGrowth>& room);

  std::mutex cancelLock_;
  std::optional<Cancellation> cancellationTokenSource;
};

/// An alternative HTTP transport that nothing constructs: its limits are for the answer and for
/// each read instead of the whole attempt, and it refuses an empty answer and one whose length
/// differs from what the caller expects.
class HttpFileDownloader2 : public HttpFileDownloader {
  OSTREL_CLASS(HttpFileDownloader2, HttpFileDownloader, "Ostrel.Download")

 public:
  /// The running attempt.
  struct RequestInfo {
    DownloadCompletion TaskCompletion;
    /// Its cancellation aborts the attempt.
    HttpRequest Request;
    int64_t StartRange = 0;
    int64_t ContentLength = -1;
  };

  using HttpFileDownloader::HttpFileDownloader;

 protected:
  void OnDownloading(int64_t startRange, DownloadCompletion done) override;
  void OnAfterDownloading() override;
  void OnCancelDownloading() override;
  std::optional<DownloadResult> CheckResponse(const HttpResponse& response,
                                              int64_t startRange) override;
  void SetTimeLimits(HttpRequest& request, double seconds) override;
  DownloadResult TimedOut(const Error& error) override;

 private:
  std::mutex requestLock_;
  std::shared_ptr<RequestInfo> currentRequest;
};

/// The same as HttpFileDownloader2.
class HttpFileDownloader3 : public HttpFileDownloader2 {
  OSTREL_CLASS(HttpFileDownloader3, HttpFileDownloader2, "Ostrel.Download")

 public:
  using HttpFileDownloader2::HttpFileDownloader2;
};

}  // namespace ostrel::packages
