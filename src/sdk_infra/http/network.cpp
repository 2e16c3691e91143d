#include "sdk_infra/http/network.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "base/files.h"
#include "base/scope_exit.h"
#include "base/url.h"
#include "engine/device/application.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/worker_job.h"
#include "reflect/type_builder.h"
#include "sdk_infra/http/resumable_fetch.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

using OnSuc = TovinNetwork::OnSuc;
using OnError = TovinNetwork::OnError;
using OnProgress = TovinNetwork::OnProgress;

constexpr int64_t loadedBytes = 1 << 20;
constexpr size_t kSpeedSamples = 100;

struct SessionValue {
  const char* header;
  std::string parameter;
  std::string value;
};

std::vector<SessionValue> Session() {
  return {{"x-t-uid", "tovin_uid", TovinSDKCache::tovin_uid},
          {"x-t-token", "tovin_token", TovinSDKCache::tovin_token},
          {"x-t-channel-uid", "channel_uid", TovinSDKCache::channel_uid},
          {"x-t-c-version", "t_c_version", TovinGlobal::GetTovinSDKVersion()},
          {"x-t-version", "version", Application::GetVersion()}};
}

std::string Escape(std::string_view text) { return PercentEncode(text, SpaceAs::Plus); }

void AddCommonHeaders(WebRequest& request) {
  for (const auto& [header, key, value] : Session()) {
    if (!value.empty()) request.headers.emplace_back(header, Escape(value));
  }
}

/// The values go in unescaped, as the servers expect.
void AddCommonParam(std::string& url) {
  for (const auto& [header, key, value] : Session()) {
    if (IsBlank(value) || Contains(url, "?" + key + "=") || Contains(url, "&" + key + "="))
      continue;
    url += (Contains(url, "?") ? "&" : "?") + key + "=" + value;
  }
}

void AddCommonParam(Json& paramsDic) {
  for (const auto& [header, key, value] : Session()) {
    if (paramsDic.IsObject() && !IsBlank(value) && !paramsDic.Has(key)) paramsDic.Set(key, value);
  }
}

std::string FormOf(const Json& paramsDic) {
  if (paramsDic.IsNull()) return {};
  std::vector<std::string> fields;
  for (const auto& [key, value] : paramsDic.Members()) {
    if (value.IsNull()) Throw(ErrorKind::Argument, "the parameter " + key + " has no value");
    fields.push_back(Escape(key) + "=" + Escape(value.Text()));
  }
  return Join(fields, "&");
}

bool RefuseBlank(const std::string& url, const OnError& onError) {
  if (!IsBlank(url)) return false;
  TovinNetwork::HideLoading();
  onError("url is null");
  return true;
}

/// An address that begins with its path had an empty domain before it: the launch scene's SDK
/// record gave no publisher server. That is said on the console whatever the SDK log shows.
bool RefuseWithoutDomain(const std::string& url, const OnError& onError) {
  if (!url.starts_with('/') || !IsBlank(TovinConfig::domain)) return false;
  const std::string error = fmt::format(
      "the SDK has no server for '{}': SDKConfigration.domain, the address of the publisher's "
      "server, is empty. Run with --stand-in, which serves one on loopback, or set it with --set "
      "SDKConfigration.domain=http://HOST:PORT",
      url.substr(0, url.find('?')));
  Console::LogError(error);
  TovinNetwork::HideLoading();
  onError(error);
  return true;
}

/// Says whether the preparation of a request ran through, and reports it when it did not.
template <class Action>
bool Prepare(const OnError& onError, Action action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    Console::LogException(error);
    onError(error.what());
    return false;
  }
}

/// Sends the request, and passes its body or its error to the log and to a callback.
Frameloop Exchange(Ref<WebRequest> request, Callback<void(const std::string&)> note, OnSuc onSuc,
                   OnError onError) {
  request->Send();
  co_await request;
  const std::string text = request->Succeeded() ? request->GetText() : request->GetError();
  // A failure names its address: the request's own line may be far above it.
  note(MaskSecrets(request->Succeeded() ? text : request->url + ": " + text));
  (request->Succeeded() ? onSuc : onError)(text);
}

Frameloop ReadEscaped(Ref<WebRequest> request, OnSuc onSuc) {
  request->Send();
  co_await request;
  const std::string text = request->GetText();
  SdkLog::i(MaskSecrets("get " + request->url) + " content:" + Escape(MaskSecrets(text)));
  onSuc(Escape(text));
}

/// A call's answer may be as long as a body may be, which takes far longer than the deadline at
/// the floor: an announced one has the time that it takes.
void SetCallBounds(WebRequest& request) {
  request.bounds.deadline = TovinNetwork::deadline;
  request.bounds.followsAnnouncedSize = true;
}

ResumableFetch::Settings ListSettings() {
  HttpBounds bounds = WebRequest::defaultBounds.Get();
  bounds.deadline = TovinNetwork::deadline;
  bounds.followsAnnouncedSize = true;
  return {.bounds = bounds,
          .bodyLimit = WebRequest::defaultBodyLimit,
          .retryPause = TovinNetwork::listRetryPause};
}

/// The fetch runs on a worker; a routine that is stopped stops it, and its partial file stays.
Frameloop DownloadToFile(std::shared_ptr<ResumableFetch> fetch, std::string url,
                         OnProgress onProgress, OnSuc onSuc, OnError onError, std::string path) {
  const ScopeExit stop([fetch] { fetch->Cancel(); });
  const Ref<WorkerJob> job = WorkerJob::Start([fetch] { fetch->Run(); });
  while (!job->IsDone() && TovinUtils::IsNetValide()) {
    if (fetch->Received() > 0) onProgress(fetch->Received(), fetch->Total());
    co_await NextFrame();
  }
  if (job->IsDone() && !fetch->Failure() && TovinUtils::IsNetValide()) co_return onSuc(path);
  const std::string error = job->IsDone() ? fetch->Failure().value_or("") : "Request aborted";
  SdkLog::i("file download failed:" + MaskSecrets(url + ": " + error));
  onError(error);
}

/// Brings a file up to the length of the server's, or nearer to it.
struct Resumption {
  enum class Outcome { Missing, Failed, ChunkStored, Complete };

  std::string url;
  std::string path;
  /// It stops after about that many bytes; 0 is no limit.
  int64_t chunk = 0;
  OnProgress onProgress = {};
  /// The size that a list gives the file, which it never grows past; 0 when none is listed.
  int64_t listedSize = 0;

  Outcome outcome = Outcome::Missing;
  std::string error = {};

  Frameloop Run() {
    const Ref<WebRequest> head = New<WebRequest>(url, "HEAD");
    head->bounds.deadline = TovinNetwork::deadline;
    head->Send();
    co_await head;
    if (!head->Succeeded()) {
      error = "获取不到资源文件";
      co_return SdkLog::e(error + ":" + MaskSecrets(url + ": " + head->GetError()));
    }
    const int64_t total = head->GetContentLength().value_or(0);
    const std::shared_ptr<File> file = Open();
    if (!file) co_return;
    if (head->GetContentLength() && file->Length() >= total) {
      outcome = Outcome::Complete;
      co_return;
    }

    // A listed size bounds the file, however large. Without one the server's own does, and
    // without that the bound of every body.
    const int64_t bound = listedSize > 0 ? listedSize : head->GetContentLength().value_or(-1);
    Ref<WebRequest> request;
    // A refused request (no room for the rest, say) fails like a failed one.
    try {
      request = SendForRest(file, bound);
    } catch (const std::exception& refused) {
      co_return Fail(refused.what());
    }
    outcome = Outcome::Complete;
    const int64_t limit = chunk > 0 ? std::min(total, file->Length() + chunk) : total;
    while (!request->IsDone()) {
      co_await WaitForSecondsRealtime(0.1f);
      onProgress(file->Length(), total);
      if (!request->IsDone() && request->GetStatus() == 206 && limit < total &&
          file->Length() >= limit) {
        request->Abort();
        outcome = Outcome::ChunkStored;
        co_return;
      }
    }
    if (!request->Succeeded()) Fail(request->GetError());
  }

  std::shared_ptr<File> Open() {
    try {
      files::CreateFolderOf(path);
      return std::make_shared<File>(path, File::Mode::Append);
    } catch (const std::exception& failure) {
      Fail(failure.what());
      return nullptr;
    }
  }

  /// A body that would make the file longer than `bound` (unless that is negative) is cut there,
  /// and fails. The body goes to the file, so the bound replaces the request's own. Without a
  /// bound the room is checked as the file grows, and a body that the disk cannot take fails.
  Ref<WebRequest> SendForRest(const std::shared_ptr<File>& file, int64_t bound) const {
    const Ref<WebRequest> request = New<WebRequest>(url);
    request->headers = {{"Range", fmt::format("bytes={}-", file->Length())}};
    if (bound >= 0) {
      request->bodyLimit = bound;
      // A large file: its worst time follows from what is left of it.
      request->bounds = request->bounds.ForSize(bound - file->Length());
      base::files::CheckRoomFor(path, bound - file->Length());
    }
    request->onBlock = [file, bound, sent = Weak<WebRequest>(request), isFirst = true,
                        room = base::files::RoomForGrowth(path)](std::string_view block) mutable {
      // A server that ignores the range sends the file from its start.
      if (std::exchange(isFirst, false) && sent->GetStatus() != 206) file->Resize(0);
      const int64_t size = std::ssize(block);
      if (bound < 0) room.Take(size);
      const int64_t kept = bound < 0 ? size : std::clamp<int64_t>(bound - file->Length(), 0, size);
      file->Write(block.substr(0, static_cast<size_t>(kept)));
      return kept == size;
    };
    request->Send();
    return request;
  }

  void Fail(std::string_view why) {
    outcome = Outcome::Failed;
    error = why;
    SdkLog::e("下载失败" + MaskSecrets(url + ": ") + error);
  }
};

Frameloop DownloadChunk(Resumption file, OnSuc onSuc, OnError onError,
                        TovinNetwork::OnContinue onContinue) {
  co_await file.Run();
  if (file.outcome == Resumption::Outcome::Failed) onError(file.error);
  if (file.outcome == Resumption::Outcome::ChunkStored) onContinue(file.url, file.path);
  if (file.outcome == Resumption::Outcome::Complete) {
    SdkLog::i("下载成功" + file.path);
    onSuc(file.path);
  }
}

/// Whatever throws on its way, the job ends as a success or an error, which the poll answers.
Frameloop DownloadInTurn(std::shared_ptr<DownloadTask> task) {
  try {
    for (const DownloadBean& bean : task->downloadBeanList) {
      if (task->IsError()) co_return;
      Console::Log("开始下载" + bean.ToString());
      int64_t counted = 0;
      const auto count = [&](int64_t length, int64_t /*total*/) {
        task->ReduceDownloadSize(std::exchange(counted, length));
        task->AddDownloadSize(length);
      };
      Resumption file{
          .url = bean.url, .path = bean.localPath, .onProgress = count, .listedSize = bean.size};
      co_await file.Run();
      if (file.outcome != Resumption::Outcome::Complete) {
        task->SetMsg(file.error);
        co_return task->SetError(true);
      }
      count(bean.size, 0);
      task->AddFileCount(1, bean);
    }
    task->SetSuc(true);
  } catch (const std::exception& failure) {
    Console::LogException(failure);
    task->SetMsg(failure.what());
    task->SetError(true);
  }
}

}  // namespace

void TovinNetwork::DoGet(std::string url, OnSuc onSuc, OnError onError, bool showLoading,
                         bool addCommon) {
  if (RefuseBlank(url, onError) || RefuseWithoutDomain(url, onError)) return;
  if (showLoading) ShowLoading();
  if (addCommon) AddCommonParam(url);
  SdkLog::i(MaskSecrets(url));
  Call(New<WebRequest>(url), std::move(onSuc), std::move(onError));
}

void TovinNetwork::DoGetOwnFile(std::string url, OnSuc onSuc, OnError onError) {
  SdkLog::i(MaskSecrets(url));
  const Ref<WebRequest> request = New<WebRequest>(url);
  request->allowLocalFile = true;
  Call(request, std::move(onSuc), std::move(onError));
}

void TovinNetwork::DoPost(std::string url, Json paramsDic, OnSuc onSuc, OnError onError,
                          bool showLoading, bool addCommon) {
  if (RefuseBlank(url, onError) || RefuseWithoutDomain(url, onError)) return;
  if (addCommon) AddCommonParam(paramsDic);
  SdkLog::i("request url:" + MaskSecrets(url));
  const Ref<WebRequest> request = New<WebRequest>(url, "POST");
  // Every form request ends with the spinner hidden, a refused one too.
  const auto refuse = [&onError](const std::string& error) {
    HideLoading();
    onError(error);
  };
  if (!Prepare(refuse, [&] { request->body = FormOf(paramsDic); })) return;
  request->headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  SdkLog::i("request request param:" + MaskSecrets(paramsDic.Dump()));
  if (showLoading) ShowLoading();
  Call(request, std::move(onSuc), std::move(onError));
}

void TovinNetwork::Call(const Ref<WebRequest>& request, OnSuc onSuc, OnError onError) {
  SetCallBounds(*request);
  AddCommonHeaders(*request);
  const auto note = [](const std::string& text) {
    SdkLog::i(text);
    HideLoading();
  };
  StartFrameloop(Exchange(request, note, std::move(onSuc), std::move(onError)));
}

void TovinNetwork::DoPostJson(std::string url, std::string jsonData, OnSuc onSuc, OnError onError) {
  DoPostJson(std::move(url), Json::Object(), std::move(jsonData), onSuc, onError);
}

void TovinNetwork::DoPostJson(std::string url, const Json& headerDict, std::string jsonData,
                              OnSuc onSuc, OnError onError) {
  const Ref<WebRequest> request = New<WebRequest>(std::move(url), "POST");
  SetCallBounds(*request);
  request->body = std::move(jsonData);
  const auto addHeaders = [&] {
    if (headerDict.IsNull()) return;
    for (const auto& [name, value] : headerDict.Members()) {
      request->headers.emplace_back(name, value.Text());
    }
  };
  if (!Prepare(onError, addHeaders)) return;
  if (!FindHeader(request->headers, "Content-Type")) {
    request->headers.emplace(request->headers.begin(), "Content-Type",
                             "application/json;charset=utf-8");
  }
  const auto note = [](const std::string& text) { SdkLog::t(text); };
  StartFrameloop(Exchange(request, note, std::move(onSuc), std::move(onError)));
}

void TovinNetwork::UploadFile(std::string url, const std::string& filepath, OnSuc onSuc,
                              OnError onError) {
  if (!files::Exists(filepath)) return onError("file not exists");
  const Ref<WebRequest> request = New<WebRequest>(std::move(url), "POST");
  if (!Prepare(onError, [&] { request->body = files::ReadBytes(filepath); })) return;
  // A file may be large: it has the time that its size takes at the floor, and never less than a
  // call.
  request->bounds.deadline =
      std::max(TovinNetwork::deadline,
               request->bounds.ForSize(static_cast<int64_t>(request->body.size())).deadline);
  request->headers = {{"Content-Type", "application/octet-stream"}};
  const auto note = [](const std::string& text) { SdkLog::i(text); };
  StartFrameloop(Exchange(request, note, std::move(onSuc), std::move(onError)));
}

void TovinNetwork::DoGetLocalFileContent(std::string filePath, OnSuc onSuc) {
  const Ref<WebRequest> request = New<WebRequest>(std::move(filePath));
  request->allowLocalFile = true;
  // An address is read as a call is.
  SetCallBounds(*request);
  StartFrameloop(ReadEscaped(request, std::move(onSuc)));
}

void TovinNetwork::DoDownload(std::string url, std::string path, OnProgress onProgress, OnSuc onSuc,
                              OnError onError) {
  SdkLog::i(MaskSecrets(url));
  const auto fetch = std::make_shared<ResumableFetch>(url, path, ListSettings());
  StartFrameloop(
      DownloadToFile(fetch, std::move(url), onProgress, onSuc, onError, std::move(path)));
}

void TovinNetwork::DownloadBreakpoint(std::string loadPath, std::string savePath,
                                      OnProgress onProgress, OnSuc onSuc, OnError onError,
                                      OnContinue onContinue) {
  Resumption file{std::move(loadPath), std::move(savePath), loadedBytes, std::move(onProgress)};
  StartFrameloop(DownloadChunk(std::move(file), onSuc, onError, onContinue));
}

bool TovinNetwork::Accept(const std::shared_ptr<DownloadTask>& task) {
  if (downloadTask || !task) {
    SdkLog::e(task ? kBusyText : "任务为空！");
    return false;
  }
  downloadTask = task;
  speeds.clear();
  return true;
}

bool TovinNetwork::MultiDownload(const std::shared_ptr<DownloadTask>& task) {
  if (!Accept(task)) return false;
  SdkLog::i(fmt::format("本次需下载大小：{}", task->GetTotalSize()));
  downloadManager.Download(task);
  task->onDownloadIng(0, task->GetTotalSize(), 0);
  return true;
}

bool TovinNetwork::DownloadNew(const std::shared_ptr<DownloadTask>& task) {
  if (!Accept(task)) return false;
  StartFrameloop(DownloadInTurn(task));
  return true;
}

void TovinNetwork::AbortDownload(const std::string& message) {
  if (!downloadTask) return;
  downloadManager.StopAndWait();
  downloadTask->SetSuc(false);
  downloadTask->SetError(true);
  downloadTask->SetMsg(message);
}

void TovinNetwork::Update() {
  const std::shared_ptr<DownloadTask> task = downloadTask;
  if (!task) return;
  Guarded([&] { task->operationFinishFile(); });

  const bool succeeded = task->IsSuc();
  if (!succeeded && !task->IsError()) return ReportProgress(*task);
  // A retry must not meet workers that still write, nor a job that is still remembered.
  if (!succeeded && !downloadManager.IsIdle()) return;
  downloadTask = nullptr;
  downloadManager.ForgetEnded();
  task->SetCallbacked();
  SdkLog::i(succeeded ? "下载成功" : "下载出错");
  succeeded ? task->onDownloadSuc(PatchFolder::Path()) : task->onDownloadError(task->GetMsg());
}

void TovinNetwork::ReportProgress(const DownloadTask& task) {
  const int64_t currDownloadSize = task.GetDownloadedSize();
  const int64_t now = TovinUtils::GetTimestamp();
  const auto grown = static_cast<double>(currDownloadSize - lastCallbackSize);
  const auto elapsed = static_cast<double>(now - lastCallbackTimeStamp);
  if (grown <= 0.0005 * std::abs(static_cast<double>(task.GetTotalSize())) && elapsed <= 1000)
    return;

  speeds.resize(std::min(speeds.size(), kSpeedSamples - 1));
  speeds.push_front(elapsed > 0 ? Truncate<int64_t>(grown / (elapsed / 1000)) : 0);
  const int64_t mean =
      std::accumulate(speeds.begin(), speeds.end(), int64_t{0}) / std::ssize(speeds);
  lastCallbackTimeStamp = now;
  lastCallbackSize = currDownloadSize;
  task.onDownloadIng(currDownloadSize, task.GetTotalSize(), std::max<int64_t>(mean, 0));
}

void TovinNetwork::OnDestroy() {
  if (!downloadTask) return;
  downloadManager.StopAndWait();
  downloadTask = nullptr;
  SdkLog::e("OnDestroy 停止所有线程");
}

void TovinNetwork::ShowLoading() {
  if (const Weak<TovinLoading> spinner = TovinLoading::Instance()) spinner->show();
}

void TovinNetwork::HideLoading() {
  if (const Weak<TovinLoading> spinner = TovinLoading::Existing()) spinner->hide();
}

void TovinNetwork::Describe(TypeBuilder<TovinNetwork>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_network");
}

}  // namespace ostrel::sdk_infra
