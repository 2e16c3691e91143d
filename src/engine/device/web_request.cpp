#include "engine/device/web_request.h"

#include <iconv.h>
#include <unistd.h>

#include <mutex>
#include <unordered_set>

#include "base/files.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/url.h"
#include "base/workers.h"
#include "engine/device/partial_file.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

using Result = WebRequest::Result;

/// Keeps the requests in flight. A worker has only a Weak, so the last release is never its own.
std::unordered_set<Ref<WebRequest>>& InFlight() {
  static auto& requests = *new std::unordered_set<Ref<WebRequest>>;
  return requests;
}

std::string CharsetOf(const std::string& contentType) {
  const std::string type = ToLower(contentType);
  const size_t at = type.find("charset=");
  if (at == type.npos) return {};
  return std::string(Trim(SplitViews(std::string_view(type).substr(at + 8), ";")[0], "\" "));
}

/// The bytes as they are when the charset is unknown or they do not follow it.
std::string Decode(std::string bytes, const std::string& charset) {
  const iconv_t converter = iconv_open("UTF-8", charset.c_str());
  if (reinterpret_cast<intptr_t>(converter) == -1) return bytes;
  const ScopeExit close([&] { iconv_close(converter); });
  std::string text(bytes.size() * 4, '\0');
  char* from = bytes.data();
  char* to = text.data();
  size_t left = bytes.size();
  size_t room = text.size();
  if (iconv(converter, &from, &left, &to, &room) == static_cast<size_t>(-1)) return bytes;
  return text.substr(0, text.size() - room);
}

}  // namespace

/// What the worker and the main thread share.
struct WebRequest::Transfer {
  HttpRequest request;
  std::optional<std::string> localFile;
  std::string targetFile;
  std::function<void(std::string_view)> postBlock;
  int64_t bodyLimit = 0;
  std::optional<int64_t> listedLength;
  bool isSent = false;

  std::mutex lock;
  int status = 0;
  HttpHeaders headers;
  std::optional<int64_t> length;
  std::atomic<int64_t> received = 0;

  // The worker's, until it posts the completion.
  Result result = Result::Success;
  std::string error;
  std::string data;

  void Run() {
    try {
      localFile ? ReadLocalFile() : Exchange();
    } catch (const std::exception& failure) {
      if (result != Result::DataError) result = Result::ConnectionError;
      error = failure.what();
    }
  }

  void ReadLocalFile() {
    File file(*localFile, File::Mode::Read);
    SetHead(200, {}, file.Length());
    ReadBody(file);
  }

  void Exchange() {
    HttpResponse response(request);
    SetHead(response.Status(), response.Headers(), response.ContentLength());
    if (response.Status() < 400) return ReadBody(response);
    // An error's body is kept to the same bound, and is not counted as received.
    std::string buffer(64 * 1024, '\0');
    while (const size_t count = response.Read(buffer)) {
      RefusePast(bodyLimit, std::ssize(data) + static_cast<int64_t>(count));
      data.append(buffer.data(), count);
    }
    result = Result::ProtocolError;
    error = response.StatusLine();
  }

  void SetHead(int newStatus, HttpHeaders newHeaders, std::optional<int64_t> newLength) {
    const std::lock_guard guard(lock);
    status = newStatus;
    headers = std::move(newHeaders);
    length = newLength;
  }

  template <class Source>
  void ReadBody(Source& source) {
    if (targetFile.empty()) {
      return Pump(source, [this](std::string_view block) {
        postBlock ? postBlock(block) : void(data += block);
      });
    }
    bodyLimit = FileBound();
    const PartialFile draft(targetFile);
    const std::string& partial = draft.Path();
    std::optional<File> file;
    base::files::RoomForGrowth room(partial);
    Store([&] {
      if (listedLength || length) base::files::CheckRoomFor(targetFile, bodyLimit);
      files::CreateFolderOf(partial);
      file.emplace(partial, File::Mode::Create);
    });
    Pump(source, [&](std::string_view block) {
      Store([&] {
        room.Take(std::ssize(block));
        file->Write(block);
      });
    });
    Store([&] { files::Move(partial, targetFile); });
  }

  /// A file may be as long as it is listed or announced; only one of unknown length is held to
  /// the bound of a body in memory.
  int64_t FileBound() const {
    const std::optional<int64_t> announced = length && *length >= 0 ? length : std::nullopt;
    if (listedLength && announced) return std::min(*listedLength, *announced);
    return listedLength.value_or(announced.value_or(bodyLimit));
  }

  /// A failure inside it is a data error.
  template <class Write>
  void Store(Write write) {
    result = Result::DataError;
    write();
    result = Result::Success;
  }

  void RefusePast(int64_t limit, int64_t length) {
    if (length <= limit) return;
    result = Result::DataError;
    std::string().swap(data);
    RefuseBodyPast(limit, length);
  }

  template <class Source, class Take>
  void Pump(Source& source, Take take) {
    std::string buffer(64 * 1024, '\0');
    while (const size_t count = source.Read(buffer)) {
      request.cancellation.ThrowIfCancelled();
      RefusePast(bodyLimit, received + static_cast<int64_t>(count));
      take(std::string_view(buffer.data(), count));
      received += static_cast<int64_t>(count);
    }
  }
};

WebRequest::WebRequest(std::string url, std::string method)
    : url(std::move(url)), method(std::move(method)), transfer_(std::make_shared<Transfer>()) {}

WebRequest::~WebRequest() = default;

Ref<WebRequest> WebRequest::Get(std::string url) {
  Ref<WebRequest> request = New<WebRequest>(std::move(url));
  request->Send();
  return request;
}

void WebRequest::RefuseBodyPast(int64_t limit, int64_t length) {
  if (length > limit) {
    Throw(ErrorKind::InvalidData, fmt::format("the body is longer than {} bytes", limit));
  }
}

void WebRequest::Send() {
  Transfer& transfer = *transfer_;
  if (std::exchange(transfer.isSent, true)) {
    Throw(ErrorKind::InvalidOperation, "the request has been sent already");
  }
  transfer.request.url = url;
  transfer.request.method = method;
  transfer.request.headers = headers;
  transfer.request.body = body;
  transfer.request.bounds = bounds;
  transfer.targetFile = targetFile;
  transfer.bodyLimit = bodyLimit;
  transfer.listedLength = listedLength;
  if (allowLocalFile) transfer.localFile = LocalFileOf(url);

  const Weak<WebRequest> self = this;
  if (onBlock) {
    transfer.postBlock = [self](std::string_view block) {
      MainThread::Post([self, bytes = std::string(block)] { self->Deliver(bytes); });
    };
  }
  InFlight().emplace(this);
  Workers::Run([self, transfer = transfer_] {
    transfer->Run();
    MainThread::Post([self] { self->Finish(); });
  });
}

void WebRequest::Deliver(std::string_view block) {
  bool accepted = false;
  if (!error_.empty() || (Guarded([&] { accepted = onBlock(block); }) && accepted)) return;
  Abort();
  error_ = "Failed to write data";
  abortResult_ = Result::DataError;
}

void WebRequest::Abort() {
  if (IsDone() || !error_.empty()) return;
  error_ = "Request aborted";
  transfer_->request.cancellation.Cancel();
}

void WebRequest::Finish() {
  const Ref<WebRequest> kept = this;
  InFlight().erase(kept);
  onBlock = nullptr;
  if (error_.empty()) {
    result_ = transfer_->result;
    error_ = std::move(transfer_->error);
    data_ = std::move(transfer_->data);
  } else {
    result_ = abortResult_;
  }
  Complete();
}

WebRequest::Result WebRequest::GetResult() const { return result_; }
const std::string& WebRequest::GetError() const { return error_; }
const std::string& WebRequest::GetData() const { return data_; }
int64_t WebRequest::GetReceivedBytes() const { return transfer_->received; }

int WebRequest::GetStatus() const {
  const std::lock_guard lock(transfer_->lock);
  return transfer_->status;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  const std::lock_guard lock(transfer_->lock);
  return FindHeader(transfer_->headers, name);
}

std::optional<int64_t> WebRequest::GetContentLength() const {
  const std::lock_guard lock(transfer_->lock);
  return transfer_->length;
}

float WebRequest::GetProgress() const {
  if (IsDone()) return 1;
  const int64_t length = GetContentLength().value_or(0);
  return length > 0 ? static_cast<float>(GetReceivedBytes()) / static_cast<float>(length) : 0;
}

std::string WebRequest::GetText() const {
  const std::string charset = CharsetOf(GetResponseHeader("Content-Type").value_or(""));
  const bool isUtf8 = charset.empty() || charset == "utf-8";
  return std::string(WithoutBom(isUtf8 ? data_ : Decode(data_, charset)));
}

template <double HttpBounds::* Member>
using Defaults = SharedHttpBounds::View<WebRequest::defaultBounds, Member>;

void WebRequest::Describe(TypeBuilder<WebRequest>& type) {
  type.Constructor<std::string>()
      .StaticField("defaultBodyLimit", &defaultBodyLimit)
      .StaticProperty("defaultTimeout", &Defaults<&HttpBounds::deadline>::Get,
                      &Defaults<&HttpBounds::deadline>::Set)
      .StaticProperty("defaultResponseTimeout", &Defaults<&HttpBounds::response>::Get,
                      &Defaults<&HttpBounds::response>::Set)
      .StaticProperty("defaultStallTimeout", &Defaults<&HttpBounds::stall>::Get,
                      &Defaults<&HttpBounds::stall>::Set)
      .StaticProperty("defaultMinSpeed", &Defaults<&HttpBounds::floor>::Get,
                      &Defaults<&HttpBounds::floor>::Set)
      .StaticProperty("defaultMinSpeedTime", &Defaults<&HttpBounds::span>::Get,
                      &Defaults<&HttpBounds::span>::Set)
      .StaticMethod("Get", &Get)
      .Field("url", &Self::url)
      .Property("timeout", &Self::GetBound<&HttpBounds::deadline>,
                &Self::SetBound<&HttpBounds::deadline>)
      .Property("responseTimeout", &Self::GetBound<&HttpBounds::response>,
                &Self::SetBound<&HttpBounds::response>)
      .Property("stallTimeout", &Self::GetBound<&HttpBounds::stall>,
                &Self::SetBound<&HttpBounds::stall>)
      .Property("minSpeed", &Self::GetBound<&HttpBounds::floor>,
                &Self::SetBound<&HttpBounds::floor>)
      .Property("minSpeedTime", &Self::GetBound<&HttpBounds::span>,
                &Self::SetBound<&HttpBounds::span>)
      .Field("bodyLimit", &Self::bodyLimit)
      .Method("Send", &Self::Send)
      .Method("Abort", &Self::Abort)
      .Property("result", &Self::GetResult)
      .Property("error", &Self::GetError)
      .Property("status", &Self::GetStatus)
      .Property("data", &Self::GetData)
      .Property("text", &Self::GetText);
}

}  // namespace ostrel::engine
