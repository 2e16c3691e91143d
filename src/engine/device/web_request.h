#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/http.h"
#include "engine/scene/async_operation.h"

namespace ostrel::engine {

/// One HTTP request of the main thread: fill in the fields, Send, and poll or await it.
class WebRequest : public AsyncOperation {
  OSTREL_CLASS(WebRequest, AsyncOperation, "Stagehost")

 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataError };
  OSTREL_NESTED_ENUM(Result, "Stagehost.WebRequest", InProgress, Success, ConnectionError,
                     ProtocolError, DataError)

  explicit WebRequest(std::string url, std::string method = "GET");
  ~WebRequest() override;

  /// The bound that new requests take for `bodyLimit`: 64 MiB unless the app changes it.
  static inline std::atomic<int64_t> defaultBodyLimit = int64_t{64} << 20;

  /// The bounds that new requests take (Lua sees them as `defaultTimeout`,
  /// `defaultResponseTimeout`, `defaultStallTimeout`, `defaultMinSpeed`, `defaultMinSpeedTime`): a
  /// server that goes silent or trickles must not hold a request for ever. A script's request has
  /// no deadline unless it sets `timeout`; the runtime's own small requests set theirs.
  static inline SharedHttpBounds defaultBounds{HttpBounds{
      .response = 30, .stall = 30, .floor = HttpBounds::kFloor, .span = HttpBounds::kSpan}};

  /// A GET that has been sent.
  static Ref<WebRequest> Get(std::string url);
  /// Fails with a data error once a body of `length` bytes is longer than `limit`: every client
  /// that keeps a body to the bound fails alike.
  static void RefuseBodyPast(int64_t limit, int64_t length);

  std::string url;
  std::string method;
  HttpHeaders headers;
  std::string body;
  /// Lua sees them as `timeout` (the deadline of the whole request), `responseTimeout` (until the
  /// status and the headers are in), `stallTimeout` (for each pause of the body), `minSpeed` and
  /// `minSpeedTime` (the floor and its span); 0 is no bound.
  HttpBounds bounds = defaultBounds.Get();
  /// The most bytes of a body kept in memory or handed over by `onBlock`, and of a body to
  /// `targetFile` whose length is not known otherwise; a longer one ends the request with a data
  /// error, so that a server cannot fill the memory or the disk. A caller that knows the size sets
  /// it.
  int64_t bodyLimit = defaultBodyLimit;
  /// The size that the caller lists for the body to `targetFile`. Such a body may run past neither
  /// this nor the length that the server announces, whichever is smaller, and is held to
  /// `bodyLimit` only when neither is known, so that a large file downloads whole.
  std::optional<int64_t> listedLength;
  /// Lets `url` be an absolute path or a file address. Only for addresses that the app makes
  /// itself.
  bool allowLocalFile = false;

  /// When set, a successful body goes to this file instead of memory. The file is replaced only
  /// once the body is whole.
  std::string targetFile;
  /// When set, a successful body goes here instead, block by block on the main thread; false ends
  /// the request with a data error.
  std::function<bool(std::string_view block)> onBlock;

  /// The fields are taken as they are now; changing them later has no effect.
  void Send();
  /// It still completes, with a connection error.
  void Abort();

  /// A status of 400 or more is a protocol error, whose text is the status line.
  Result GetResult() const;
  bool Succeeded() const { return GetResult() == Result::Success; }
  const std::string& GetError() const;

  /// 0 until the headers are in.
  int GetStatus() const;
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  std::optional<int64_t> GetContentLength() const;
  int64_t GetReceivedBytes() const;
  float GetProgress() const override;

  const std::string& GetData() const;
  /// The body as UTF-8, decoded by the reply's charset and without a byte-order mark.
  std::string GetText() const;

 private:
  struct Transfer;

  template <double HttpBounds::* Member>
  double GetBound() const {
    return bounds.*Member;
  }
  template <double HttpBounds::* Member>
  void SetBound(double value) {
    bounds.*Member = value;
  }

  void Deliver(std::string_view block);
  void Finish();

  std::shared_ptr<Transfer> transfer_;
  Result abortResult_ = Result::ConnectionError;
  Result result_ = Result::InProgress;
  std::string error_;
  std::string data_;
};

}  // namespace ostrel::engine
