/*
 * Runs one HTTP GET per attempt on the calling thread. Fetch takes a connection slot for the host,
 * sends the request, checks the answer and hands the body to ReadBody, which moves it block by
 * block through Buffer to the speed-limited writer. Outcomes come back as a DownloadResult, while
 * errors other than cancellation, timeout and network ones are thrown on to the caller. A cancel
 * is seen both in the inherited state and through a token stored under a lock. The derived
 * transport reuses Fetch and overrides its limits, timeout result and answer check.
 */
#include "packages/download/http_file_downloader.h"

#include <fmt/format.h>

#include <condition_variable>
#include <map>

#include "base/files.h"
#include "base/http.h"
#include "base/url.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

namespace {

/// Keeps the connections to one host at kConnectionsPerHost.
class HostSlots {
 public:
  static HostSlots& Get() {
    // Allocated once and never destroyed, so an attempt that is still returning its slot while the
    // process exits finds the object alive.
    static HostSlots& slots = *new HostSlots;
    return slots;
  }

  /// False when it was cancelled while waiting.
  bool Take(const std::string& host, const Cancellation& cancel) {
    std::unique_lock lock(lock_);
    while (busy_[host] >= HttpFileDownloader::kConnectionsPerHost) {
      if (cancel.IsCancelled()) return false;
      // A cancel does not signal this condition, so the wait is cut into 50 ms pieces and the
      // token is looked at after each. The count is also read again, since another waiter may have
      // taken the freed slot.
      freed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    ++busy_[host];
    return true;
  }

  void Give(const std::string& host) {
    {
      const std::lock_guard lock(lock_);
      // An idle host loses its entry, which keeps the map from growing with every host ever
      // contacted.
      if (--busy_[host] <= 0) busy_.erase(host);
    }
    // Waiters for all hosts share one condition; waking a single one could pick a thread whose own
    // host is still full.
    freed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable freed_;
  std::map<std::string, int> busy_;
};

// The key of a slot count. The port is part of it, so ports 8080 and 8081 of one host have 15
// connections each. A URL that does not parse is counted under its own full text.
std::string HostOf(const std::string& url) {
  const std::optional<Url> parsed = Url::Parse(url);
  return parsed ? fmt::format("{}:{}", parsed->host, parsed->port) : url;
}

}  // namespace

HttpFileDownloader::HttpFileDownloader(std::string url, Ref<DownloadFileSaver> saver)
    : DownloadHandler(std::move(url), std::move(saver)) {}

// The completion runs after Fetch has returned, when the host slot is already free again. If Fetch
// throws, it is not called.
void HttpFileDownloader::OnDownloading(int64_t startRange, DownloadCompletion done) {
  done(Fetch(startRange));
}

void HttpFileDownloader::OnCancelDownloading() {
  const std::lock_guard lock(cancelLock_);
  if (cancellationTokenSource) cancellationTokenSource->Cancel();
}

DownloadResult HttpFileDownloader::Fetch(int64_t startRange) {
  if (state == DownloadState::CancelDownloading) return DownloadResult::Canceled;
  const Cancellation cancellation = AttemptCancellation();
  {
    const std::lock_guard lock(cancelLock_);
    cancellationTokenSource = cancellation;
  }
  // A cancel that came before the token was in place.
  if (state == DownloadState::CancelDownloading) return DownloadResult::Canceled;

  const double timeout = AsyncDownloadTimeout.load();
  const std::string host = HostOf(Url);
  if (!HostSlots::Get().Take(host, cancellation)) return DownloadResult::Canceled;
  // Declared only after Take succeeded, so a cancelled wait returns no slot that it never had. The
  // response lives inside the try block and is therefore destroyed before the slot is given back.
  struct GiveBack {
    const std::string& host;
    ~GiveBack() { HostSlots::Get().Give(host); }
  } giveBack{host};

  try {
    HttpRequest request{.url = Url};
    request.cancellation = cancellation;
    // Must come before SetTimeLimits: it assigns the whole bounds structure and would wipe out
    // limits that were set earlier.
    SetBounds(request, timeout);
    if (timeout > 0) SetTimeLimits(request, timeout);
    // With 1000 bytes held the header is "bytes=1000-", the first missing byte up to the end. From
    // 0 no header is sent, and a plain 200 is then a full answer.
    if (startRange >= 1)
      request.headers.emplace_back("Range", fmt::format("bytes={}-", startRange));
    HttpResponse response(std::move(request));
    if (state == DownloadState::CancelDownloading) return DownloadResult::Canceled;
    // A refused range is told apart first, so that the same range is not asked for again.
    if (response.Status() == 416) {
      return DownloadResult::Failed(DownloadErrorCode::NetError,
                                    fmt::format("请求断点续传位置错误:{}", startRange), true);
    }
    if (!response.IsSuccess()) {
      // Scripts compare the text of this failure, so the status goes to the log alone.
      Console::LogWarning(fmt::format("{} answered HTTP {}", Url, response.Status()));
      return DownloadResult::Failed(DownloadErrorCode::NetError, "网络异常:" + Url + "\n", false);
    }
    if (startRange >= 1 && response.Status() != 206) {
      // The whole body came back: what the sink holds is dropped and the body written from 0.
      RestartFromZero();
      startRange = 0;
    }
    if (auto refused = CheckResponse(response, startRange)) return *refused;
    const int64_t contentLength = response.ContentLength().value_or(-1);
    // The content length covers only the part being sent: 1000 bytes held and 4000 announced make
    // 5000. An unknown length counts as -1, giving 999, a total that the growing count cannot
    // meet.
    TotalLength = downloadedLength.load() + contentLength;
    std::optional<base::files::RoomForGrowth> room;
    if (const auto* disk = dynamic_cast<const DiskFileSaver*>(GetSaver().Get())) {
      // The caller's expected length is preferred to the server's: 5000 expected with 1000 held
      // leaves 4000 to find room for.
      const int64_t rest =
          ExpectTotalLength ? *ExpectTotalLength - downloadedLength : contentLength;
      base::files::CheckRoomFor(disk->TempFilePath, rest);
      room.emplace(disk->TempFilePath);
    }
    return ReadBody(response, startRange, contentLength, cancellation, room);
  } catch (const Error& error) {
    // A cancelled request counts as Canceled only if the download itself is being cancelled.
    // Otherwise the token was fired by something else, and the attempt fails just as the base
    // TimedOut reports it.
    if (error.Kind() == ErrorKind::Cancelled) {
      if (state == DownloadState::CancelDownloading) return DownloadResult::Canceled;
      return DownloadResult::Failed(DownloadErrorCode::DownloadingError, "", false);
    }
    if (error.Kind() == ErrorKind::Timeout) return TimedOut(error);
    if (error.Kind() == ErrorKind::Network) {
      return DownloadResult::Failed(DownloadErrorCode::NetError, FullText(error), false);
    }
    throw;
  }
}

DownloadResult HttpFileDownloader::ReadBody(HttpResponse& response, int64_t startRange,
                                            int64_t contentLength, const Cancellation& cancellation,
                                            std::optional<base::files::RoomForGrowth>& room) {
  // Remembered so that the limit for bodies of unknown length measures what this attempt received,
  // not what the sink held before.
  const int64_t start = downloadedLength.load();
  for (;;) {
    cancellation.ThrowIfCancelled();
    const size_t count = response.Read(std::span<char>(Buffer->data(), Buffer->size()));
    const auto mismatch = [&](int64_t length, int64_t total) {
      return DownloadResult::Failed(
          DownloadErrorCode::DownReadError,
          fmt::format("文件流读取异常，长度不匹配:{}\n{}/{}\nrange:{},contentLength:{}", Url,
                      length, total, startRange, contentLength),
          true);
    };
    if (count == 0) {
      // A read of 0 bytes is the end of the body, which alone does not prove it complete: ending
      // at 4800 of 5000 is reported as a mismatch.
      if (downloadedLength.load() == TotalLength.load()) return DownloadResult::Success;
      return mismatch(downloadedLength.load(), TotalLength.load());
    }
    if (state == DownloadState::CancelDownloading) return DownloadResult::Canceled;
    // A body that runs past the expected length never reaches the sink, which is dropped.
    const int64_t reached = downloadedLength.load() + static_cast<int64_t>(count);
    if (ExpectTotalLength && reached > *ExpectTotalLength) {
      return mismatch(reached, *ExpectTotalLength);
    }
    // Without any length the body can never match, and it ends at the bound of every body.
    if (!ExpectTotalLength && contentLength < 0 &&
        reached - start > engine::WebRequest::defaultBodyLimit) {
      return mismatch(reached, TotalLength.load());
    }
    if (room) room->Take(static_cast<int64_t>(count));
    // This call must also advance downloadedLength, which every check in the loop reads and
    // nothing here changes.
    if (!WriteDataWithSpeedLimit(*Buffer, 0, static_cast<int64_t>(count))) {
      return DownloadResult::Canceled;
    }
  }
}

void HttpFileDownloader::SetBounds(HttpRequest& request, double timeLimit) {
  request.bounds = Bounds.Get();
  // Nothing else bounds the wait for a silent server then.
  HttpBounds& bounds = request.bounds;
  // With no time limit, a floor set, a span of 10 and no response bound, the answer must start
  // within 10 seconds. A response bound that is already set stays.
  if (timeLimit <= 0 && bounds.floor > 0 && bounds.response <= 0) bounds.response = bounds.span;
}

std::optional<DownloadResult> HttpFileDownloader::CheckResponse(const HttpResponse& /*response*/,
                                                                int64_t /*startRange*/) {
  return std::nullopt;
}

void HttpFileDownloader::SetTimeLimits(HttpRequest& request, double seconds) {
  request.bounds.deadline = seconds;
  // The request's deadline ends with the HTTP work; the same limit is set on the attempt to cover
  // time spent outside it.
  SetAttemptDeadline(seconds);
}

DownloadResult HttpFileDownloader::TimedOut(const Error& /*error*/) {
  return DownloadResult::Failed(DownloadErrorCode::DownloadingError, "", false);
}

void HttpFileDownloader2::OnDownloading(int64_t startRange, DownloadCompletion done) {
  auto info = std::make_shared<RequestInfo>();
  info->TaskCompletion = std::move(done);
  info->Request.url = Url;
  info->Request.cancellation = AttemptCancellation();
  info->StartRange = startRange;
  {
    const std::lock_guard lock(requestLock_);
    // Published before Fetch blocks, so that a cancel from another thread finds it. The local
    // pointer keeps the info alive for the completion even if currentRequest is reset meanwhile.
    currentRequest = info;
  }
  DownloadResult result = Fetch(startRange);
  info->ContentLength = TotalLength - startRange;
  info->TaskCompletion(std::move(result));
}

void HttpFileDownloader2::OnAfterDownloading() {
  const std::lock_guard lock(requestLock_);
  currentRequest.reset();
}

void HttpFileDownloader2::OnCancelDownloading() {
  // The base call has released its own lock before requestLock_ is taken, so the two are not held
  // together here.
  HttpFileDownloader::OnCancelDownloading();
  const std::lock_guard lock(requestLock_);
  if (currentRequest) currentRequest->Request.cancellation.Cancel();
}

// Does not call the base, so neither the request nor the attempt gets an overall deadline from it:
// a long body may go on while each read arrives in time.
void HttpFileDownloader2::SetTimeLimits(HttpRequest& request, double seconds) {
  request.bounds.response = seconds;
  request.bounds.stall = seconds;
}

DownloadResult HttpFileDownloader2::TimedOut(const Error& error) {
  return DownloadResult::Failed(DownloadErrorCode::NetError, FullText(error), false);
}

std::optional<DownloadResult> HttpFileDownloader2::CheckResponse(const HttpResponse& response,
                                                                 int64_t /*startRange*/) {
  const std::optional<int64_t> length = response.ContentLength();
  if (length == 0) {
    return DownloadResult::Failed(DownloadErrorCode::NetError,
                                  fmt::format("网络返回数据长度为0:{}", Url), false);
  }
  // The same sum as in Fetch, compared before any of the body is read: 1000 held and 3000
  // announced give 4000, which is refused when 5000 is expected.
  const int64_t total = downloadedLength.load() + length.value_or(-1);
  if (ExpectTotalLength && *ExpectTotalLength != total) {
    // Fetch sets the total only after this check passes, so a refusal has to record it here.
    TotalLength = total;
    return DownloadResult::Failed(
        DownloadErrorCode::NetError,
        fmt::format("请求数据长度跟实际长度不相符:[{},{}]\n{}", *ExpectTotalLength, total, Url),
        false);
  }
  return std::nullopt;
}

using Floor = SharedHttpBounds::View<HttpFileDownloader::Bounds, &HttpBounds::floor>;
using Span = SharedHttpBounds::View<HttpFileDownloader::Bounds, &HttpBounds::span>;

void HttpFileDownloader::Describe(TypeBuilder<HttpFileDownloader>& type) {
  type.Constructor([](std::string url, Ref<DownloadFileSaver> saver) {
        return New<HttpFileDownloader>(std::move(url), std::move(saver));
      })
      .StaticProperty("minSpeed", &Floor::Get, &Floor::Set)
      .StaticProperty("minSpeedTime", &Span::Get, &Span::Set);
}

void HttpFileDownloader2::Describe(TypeBuilder<HttpFileDownloader2>& /*type*/) {}
void HttpFileDownloader3::Describe(TypeBuilder<HttpFileDownloader3>& /*type*/) {}

}  // namespace ostrel::packages
