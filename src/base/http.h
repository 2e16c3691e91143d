#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cancellation.h"
#include "base/stream.h"

namespace ostrel::base {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Names compare without regard to case.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  /// A line break in a name or a value is an Argument error.
  HttpHeaders headers = {};
  std::string body = {};

  // In seconds; 0 is no limit.
  double totalTimeout = 0;     ///< for the whole exchange
  double responseTimeout = 0;  ///< until the status and the headers are in
  double stallTimeout = 0;     ///< for each read of the body
  /// A trickle: the body fails with a Timeout error when, over a span of `minSpeedTime` seconds of
  /// waiting for it, fewer than `minSpeed` bytes a second arrived. Time that the reader spends
  /// elsewhere does not count, so a slow reader is never taken for a slow server. 0 is no floor.
  double minSpeed = 0;
  double minSpeedTime = 0;

  Cancellation cancellation = {};
};

/// One blocking HTTP exchange whose body is read as it arrives; a slow reader slows the sender.
///
/// Only http and https are spoken, through redirects too, and certificates are verified. Bodies are
/// not decoded, and connections are reused. An error status is an answer like any other. Failures
/// are Network, Timeout or Cancelled errors, and a body shorter than declared is a failure.
class HttpResponse {
 public:
  /// Sends the request and returns once the status and the headers are in.
  explicit HttpResponse(HttpRequest request);
  HttpResponse(HttpResponse&& other) noexcept;
  ~HttpResponse();

  int Status() const;
  bool IsSuccess() const { return Status() >= 200 && Status() < 300; }
  /// Such as "HTTP/1.1 404 Not Found".
  const std::string& StatusLine() const;
  const HttpHeaders& Headers() const;
  std::optional<int64_t> ContentLength() const;

  /// Waits for at least one byte; 0 means the end of the body.
  size_t Read(std::span<char> into);
  std::string ReadToEnd();
  void CopyTo(Stream& target);

 private:
  struct Transfer;
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace ostrel::base
