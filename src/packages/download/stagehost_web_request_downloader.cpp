/*
 * Fetches a url with a single engine web request and hands the finished request to TakeResult.
 * OnDownloading sends it and registers the completion, Tick turns its byte counter into increments
 * for the base class while it runs, and OnCancelDownloading aborts it. The version counter ties a
 * completion to its attempt: a new attempt and a cancel both raise it, so a late completion only
 * reports Canceled. The derived transport changes nothing but what is made of the body.
 */
#include "packages/download/stagehost_web_request_downloader.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

StagehstWebRequestDownloader::StagehstWebRequestDownloader(std::string url,
                                                           Ref<DownloadFileSaver> saver)
    : DownloadHandler(std::move(url), std::move(saver)) {}

float StagehstWebRequestDownloader::GetProgress() const {
  // A negative value from the request counts as 0.
  return stagehostWebRequest ? std::max(stagehostWebRequest->GetProgress(), 0.0f) : 0.0f;
}

Ref<engine::WebRequest> StagehstWebRequestDownloader::NewRequest() {
  const auto request = New<engine::WebRequest>(Url);
  // A package of a known size is held to it; the request's own bound serves the rest.
  if (ExpectTotalLength && *ExpectTotalLength >= 0) request->bodyLimit = *ExpectTotalLength;
  request->Send();
  return request;
}

void StagehstWebRequestDownloader::OnDownloading(int64_t /*startRange*/, DownloadCompletion done) {
  stagehostWebRequest = NewRequest();
  const int current = ++version;
  lastProgress = 0;
  lastReceiveLength = 0;
  NotifyProgressChanged();
  // The completion holds its own references, since a cancel empties the member and the last
  // outside reference to this object may go before the request ends.
  const Ref<engine::WebRequest> request = stagehostWebRequest;
  const Ref<StagehstWebRequestDownloader> self(this);
  request->WhenDone([self, request, current, done = std::move(done)] {
    if (self->version != current) return done(DownloadResult::Canceled);
    // Bytes may have come in after the last Tick; they are reported before the result is.
    self->AccountReceived();
    self->TotalLength = request->GetReceivedBytes();
    const auto outcome = request->GetResult();
    if (outcome != engine::WebRequest::Result::InProgress &&
        outcome != engine::WebRequest::Result::Success) {
      return done(DownloadResult::Failed(DownloadErrorCode::NetError, request->GetError(), false));
    }
    done(self->TakeResult(*request));
  });
}

DownloadResult StagehstWebRequestDownloader::TakeResult(engine::WebRequest& request) {
  const std::string& body = request.GetData();
  try {
    WriteData(body, 0, static_cast<int64_t>(body.size()), false);
    return DownloadResult::Success;
  } catch (const Error& error) {
    // A failed write has its own error code and is not logged here. Other errors are logged and
    // reported as DownloadingError.
    if (error.Kind() == ErrorKind::Io) {
      return DownloadResult::Failed(DownloadErrorCode::WriteDiskDataException,
                                    "写入本地数据异常:" + FullText(error), false);
    }
    Console::LogException(error);
    return DownloadResult::Failed(DownloadErrorCode::DownloadingError, FullText(error), false);
  } catch (const std::exception& error) {
    Console::LogException(error);
    return DownloadResult::Failed(DownloadErrorCode::DownloadingError, FullText(error), false);
  }
}

void StagehstWebRequestDownloader::OnCancelDownloading() {
  // Raised before the abort, so that a completion set off by Abort already finds itself out of
  // date.
  ++version;
  if (Ref<engine::WebRequest> request = std::exchange(stagehostWebRequest, nullptr))
    request->Abort();
}

void StagehstWebRequestDownloader::AccountReceived() {
  if (!stagehostWebRequest) return;
  const int64_t received = stagehostWebRequest->GetReceivedBytes();
  // With 1000 bytes counted at the last call and 1500 now, 500 are reported. Without new bytes the
  // base class hears nothing.
  const int64_t delta = received - lastReceiveLength;
  if (delta <= 0) return;
  lastReceiveLength = received;
  ReceiveData(delta, false);
}

void StagehstWebRequestDownloader::Tick(float deltaTime) {
  DownloadHandler::Tick(deltaTime);
  lastProgress = GetProgress();
  AccountReceived();
}

DownloadResult StagehstWebRequestABDownloader::TakeResult(engine::WebRequest& request) {
  downloadedDatas_ = engine::AssetBundle::LoadFromMemory(request.GetData());
  return DownloadResult::Success;
}

void StagehstWebRequestDownloader::Describe(TypeBuilder<StagehstWebRequestDownloader>& type) {
  type.Constructor([](std::string url, Ref<DownloadFileSaver> saver) {
    return New<StagehstWebRequestDownloader>(std::move(url), std::move(saver));
  });
}

void StagehstWebRequestABDownloader::Describe(TypeBuilder<StagehstWebRequestABDownloader>& type) {
  type.Property("DownloadedDatas", &Self::GetDownloadedDatas);
}

}  // namespace ostrel::packages
