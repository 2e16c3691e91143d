#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

/// The bounds of a client's requests: every client names its own value of this, and one table
/// in the docs lists them. Seconds in which the process ran (never while it is stopped), bytes a
/// second for the floor; 0 is no bound.
struct HttpBounds {
  double response = 0;  ///< until the status and the headers are in
  double stall = 0;     ///< for each read of the body
  /// A trickle: the body fails when, over a span of `span` seconds of waiting for it, fewer than
  /// `floor` bytes a second arrived. Only time in which the reader could have read counts, so a
  /// slow reader or a stopped process is never taken for a slow server.
  double floor = 0;
  double span = 0;
  /// For the whole exchange, whatever the server sends; see `followsAnnouncedSize`. It counts the
  /// time in which the process ran (RunningSeconds), so a stopped game never times out for it.
  double deadline = 0;
  /// Whether the deadline gives way to the time that an announced body takes at the floor: once
  /// the headers announce a length, the exchange may last until `span` and the length at the
  /// floor have passed after them, if that is later. An honest server over the floor then always
  /// has the time that its answer needs, and a small answer keeps the deadline.
  bool followsAnnouncedSize = false;

  /// The floor and span that the runtime's clients share.
  static constexpr double kFloor = 1024;
  static constexpr double kSpan = 10;

  /// These bounds with a deadline that follows from a body of `bytes`: the time that it takes at
  /// the floor, after the wait for the answer. That replaces the deadline, shorter or longer; it
  /// stays as it is without a floor or a size.
  HttpBounds ForSize(int64_t bytes) const;

  /// These bounds with one time for the wait for the answer, for each pause of the body and for
  /// the whole exchange, as a client that takes a single time-out sets them; 0 or less lifts the
  /// three. The floor stays.
  HttpBounds WithTimeout(double seconds) const;

  /// The shared floor and one time-out for the answer, each pause and the whole, the deadline
  /// giving way to an announced size: the bounds of a client that takes a single time-out.
  static constexpr HttpBounds OneTimeout(double seconds) {
    return {.response = seconds,
            .stall = seconds,
            .floor = kFloor,
            .span = kSpan,
            .deadline = seconds,
            .followsAnnouncedSize = true};
  }

  auto operator<=>(const HttpBounds&) const = default;
};

/// A client's bounds that its workers read while the main thread may change them.
class SharedHttpBounds {
 public:
  constexpr SharedHttpBounds(HttpBounds value) : value_(value) {}
  HttpBounds Get() const;
  void Set(const HttpBounds& value);

  /// Lua's views of one member, for TypeBuilder::StaticProperty.
  template <SharedHttpBounds& Shared, double HttpBounds::* Member, class T = double>
  struct View {
    static T Get() { return static_cast<T>(Shared.Get().*Member); }
    static void Set(T value) {
      HttpBounds bounds = Shared.Get();
      bounds.*Member = static_cast<double>(value);
      Shared.Set(bounds);
    }
  };

 private:
  mutable std::mutex mutex_;
  HttpBounds value_;
};

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  /// A line break in a name or a value is an Argument error.
  HttpHeaders headers = {};
  std::string body = {};
  /// A tripped bound is a Timeout error.
  HttpBounds bounds = {};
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
