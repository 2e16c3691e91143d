#include "base/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "base/clock.h"
#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "base/url.h"

namespace ostrel::base {
namespace {

constexpr size_t kBlock = size_t{128} * 1024;
constexpr long kMaxRedirects = 32;
constexpr size_t kMaxHeaderBytes = size_t{1} << 20;

/// The handle that keeps connections open between requests, and that of the current request.
struct Session {
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi{curl_multi_init(),
                                                              curl_multi_cleanup};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy{nullptr, curl_easy_cleanup};
  std::string origin;  ///< of its last request
};

/// Never destroyed, since a static may hold a response.
class SessionPool {
 public:
  static SessionPool& Get() {
    static auto* pool = new SessionPool;
    return *pool;
  }

  std::unique_ptr<Session> Take(const std::string& origin) {
    std::unique_ptr<Session> session = TakeIdle(origin);
    if (!session) session = std::make_unique<Session>();
    // Always a new one: resetting does not clear what a failed redirect leaves behind.
    session->easy.reset(curl_easy_init());
    if (!session->multi || !session->easy) Throw(ErrorKind::Network, "cannot start a request");
    session->origin = origin;
    return session;
  }

  void Return(std::unique_ptr<Session> session) {
    curl_multi_remove_handle(session->multi.get(), session->easy.get());
    session->easy.reset();
    const std::lock_guard lock(mutex_);
    idle_.insert(idle_.begin(), std::move(session));
    if (idle_.size() > kMaxIdle) idle_.pop_back();
  }

 private:
  static constexpr size_t kMaxIdle = 32;

  SessionPool() { curl_global_init(CURL_GLOBAL_DEFAULT); }

  std::unique_ptr<Session> TakeIdle(const std::string& origin) {
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(idle_, origin, &Session::origin);
    if (found == idle_.end()) return nullptr;
    std::unique_ptr<Session> session = std::move(*found);
    idle_.erase(found);
    return session;
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Session>> idle_;  // the most recent first
};

struct ReturnToPool {
  void operator()(Session* session) const {
    SessionPool::Get().Return(std::unique_ptr<Session>(session));
  }
};

std::string OriginOf(std::string_view address) {
  const std::optional<Url> url = Url::Parse(address);
  if (!url || !IsHttpAddress(address)) {
    // Without the query, which may hold a secret.
    Throw(ErrorKind::Network,
          fmt::format("'{}' is no http or https address", address.substr(0, address.find('?'))));
  }
  return fmt::format("{}://{}:{}", url->scheme, url->host, url->port);
}

/// Addresses are often joined from file names, but blanks and non-ASCII may not be sent bare.
std::string EscapeTarget(std::string_view address) {
  const size_t target = address.find_first_of("/?", address.find("://") + 3);
  std::string escaped(address.substr(0, target));
  for (const char c : address.substr(escaped.size())) {
    if (c == ' ' || (c & 0x80) != 0) {
      escaped += PercentEncode({&c, 1});
    } else {
      escaped += c;
    }
  }
  return escaped;
}

/// What the environment exempts from its proxy, and this machine.
std::string HostsWithoutProxy() {
  const char* exempt = std::getenv("no_proxy");
  if (!exempt) exempt = std::getenv("NO_PROXY");
  if (exempt && std::string_view(exempt) == "*") return exempt;
  return fmt::format("localhost,127.0.0.0/8,::1,{}", exempt ? exempt : "");
}

void CheckOneLine(std::string_view text) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos) {
    Throw(ErrorKind::Argument, "a request's method or header holds a line break");
  }
}

/// Deadlines count on the running clock, so that a stop of the process, in a poll or anywhere
/// else, is never the server's time.
double DeadlineIn(double seconds) {
  return seconds > 0 ? RunningSeconds() + seconds : std::numeric_limits<double>::infinity();
}

/// What a body of `bytes` takes at the floor, since each span of it brings its share.
double BodyTime(const HttpBounds& bounds, int64_t bytes) {
  return bounds.span + static_cast<double>(bytes) / bounds.floor;
}

}  // namespace

HttpBounds HttpBounds::ForSize(int64_t bytes) const {
  if (floor <= 0 || bytes <= 0) return *this;
  HttpBounds sized = *this;
  sized.deadline = response + BodyTime(*this, bytes);
  return sized;
}

HttpBounds HttpBounds::WithTimeout(double seconds) const {
  HttpBounds bounds = *this;
  bounds.response = bounds.stall = bounds.deadline = std::max(seconds, 0.0);
  return bounds;
}

HttpBounds SharedHttpBounds::Get() const {
  const std::lock_guard lock(mutex_);
  return value_;
}

void SharedHttpBounds::Set(const HttpBounds& value) {
  const std::lock_guard lock(mutex_);
  value_ = value;
}

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return std::nullopt;
}

/// The exchange moves only while the reader waits for it, which is what slows the sender.
struct HttpResponse::Transfer {
  explicit Transfer(HttpRequest original)
      : request(std::move(original)),
        totalDeadline(DeadlineIn(request.bounds.deadline)),
        session(SessionPool::Get().Take(OriginOf(request.url)).release()) {
    SetPolicy();
    SetMethod();
    SetHeaders();
    SetReceivers();
    Set(CURLOPT_URL, EscapeTarget(request.url).c_str());
    CURLM* multi = session->multi.get();
    curl_multi_add_handle(multi, session->easy.get());
    wakeOnCancel = request.cancellation.OnCancel([multi] { curl_multi_wakeup(multi); });
  }

  void Set(CURLoption option, auto value) {
    const CURLcode result = curl_easy_setopt(session->easy.get(), option, value);
    if (result != CURLE_OK) Throw(ErrorKind::Network, curl_easy_strerror(result));
  }

  void SetPolicy() {
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_MAXREDIRS, kMaxRedirects);
    Set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    Set(CURLOPT_NOPROXY, HostsWithoutProxy().c_str());
    Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    Set(CURLOPT_NOSIGNAL, 1L);
    // Otherwise a cancelled request would wait for its name lookup to end.
    Set(CURLOPT_QUICK_EXIT, 1L);
    Set(CURLOPT_BUFFERSIZE, long{kBlock});
  }

  void SetMethod() {
    const std::string& method = request.method;
    CheckOneLine(method);
    if (method == "HEAD") return Set(CURLOPT_NOBODY, 1L);
    const bool sendsBody = method == "POST" || method == "PUT" || !request.body.empty();
    if (sendsBody) {
      Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      Set(CURLOPT_POSTFIELDS, request.body.data());
    }
    if (method != (sendsBody ? "POST" : "GET")) Set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  void SetHeaders() {
    // To the library, "Name:" removes a header and "Name;" is one without a value.
    AddHeaderLine("Expect:");
    for (const auto& [name, value] : request.headers) {
      AddHeaderLine(value.empty() ? name + ";" : fmt::format("{}: {}", name, value));
    }
    Set(CURLOPT_HTTPHEADER, headerLines.get());
  }

  void AddHeaderLine(const std::string& line) {
    CheckOneLine(line);
    curl_slist* first = curl_slist_append(headerLines.get(), line.c_str());
    if (!first) throw std::bad_alloc();
    if (!headerLines) headerLines.reset(first);
  }

  template <bool (Transfer::*Take)(std::string_view)>
  static size_t Receive(char* bytes, size_t, size_t count, void* self) noexcept {
    return (static_cast<Transfer*>(self)->*Take)({bytes, count}) ? count : CURL_WRITEFUNC_ERROR;
  }

  void SetReceivers() {
    Set(CURLOPT_ERRORBUFFER, errorText);
    Set(CURLOPT_HEADERFUNCTION, &Receive<&Transfer::TakeHeaderLine>);
    Set(CURLOPT_HEADERDATA, this);
    Set(CURLOPT_WRITEFUNCTION, &ReceiveBody);
    Set(CURLOPT_WRITEDATA, this);
  }

  bool TakeHeaderLine(std::string_view line) {
    if (headersDone) return true;  // a trailer
    headerBytes += line.size();
    line = Trim(line, " \t\r\n");
    if (line.empty()) {
      EndHeaders();
    } else if (line.starts_with("HTTP/")) {
      statusLine = line;
      headers.clear();
    } else if (const size_t colon = line.find(':'); colon != line.npos) {
      headers.emplace_back(line.substr(0, colon), TrimStart(line.substr(colon + 1), " \t"));
    }
    return headerBytes <= kMaxHeaderBytes;
  }

  void EndHeaders() {
    curl_easy_getinfo(session->easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const bool redirects =
        status / 100 == 3 && !FindHeader(headers, "Location").value_or("").empty();
    headersDone = status >= 200 && !redirects;
    if (headersDone) FollowAnnouncedSize();
  }

  /// From the headers on, which the wait for the answer has ended: a small answer then keeps
  /// the deadline that it had.
  void FollowAnnouncedSize() {
    const HttpBounds& bounds = request.bounds;
    if (!bounds.followsAnnouncedSize || bounds.deadline <= 0 || bounds.floor <= 0) return;
    const auto length = TryParse<int64_t>(FindHeader(headers, "Content-Length").value_or(""));
    if (!length || *length <= 0) return;
    totalDeadline = std::max(totalDeadline, RunningSeconds() + BodyTime(bounds, *length));
  }

  static size_t ReceiveBody(char* bytes, size_t, size_t count, void* self) noexcept {
    return static_cast<Transfer*>(self)->TakeBody({bytes, count});
  }

  /// Once the reader has this much to catch up on, the library stops reading the connection until
  /// it has: a fast server would otherwise fill the memory with what the reader has not taken.
  static constexpr size_t kMostBuffered = 8 * kBlock;

  size_t TakeBody(std::string_view bytes) {
    if (body.size() - delivered >= kMostBuffered) {
      paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    body += bytes;
    spanBytes += bytes.size();
    return bytes.size();
  }

  /// Moves the exchange on until `ready` holds or it has ended well. `timeout` and the speed floor
  /// count only the time in which the process could have read: a poll that returns later than it
  /// was asked to (a starved thread) counts as long as it was asked for, and the time the reader
  /// spends elsewhere not at all. The whole exchange's deadline counts all the time in which the
  /// process ran. None of them counts a stop of the process.
  void Await(double timeout, std::string_view timeoutFault, auto ready, bool forBody = false) {
    const bool bounded = timeout > 0;
    double waitedHere = 0;
    double lastPoll = 0;  // counted once the bytes that it brought are taken
    while (true) {
      request.cancellation.ThrowIfCancelled();
      if (session && RunningSeconds() >= totalDeadline) Abort("the request timed out");
      if (session && !ready()) Step();
      if (forBody && session) CountWait(lastPoll);
      waitedHere += std::exchange(lastPoll, 0.0);
      if (ready()) return;
      // What arrived before a failure has been delivered by now.
      if (failure) throw Error(*failure);
      if (!session) return;

      if (bounded && waitedHere >= timeout) Abort(timeoutFault);
      const double now = RunningSeconds();
      double wait = std::min(bounded ? timeout - waitedHere : 1.0, totalDeadline - now);
      if (forBody && HasSpeedFloor()) wait = std::min(wait, request.bounds.span - spanWaited);
      wait = std::clamp(wait, 0.0, 1.0);
      curl_multi_poll(session->multi.get(), nullptr, 0, Truncate<int>(std::ceil(wait * 1000)),
                      nullptr);
      lastPoll = std::min(RunningSeconds() - now, wait);
    }
  }

  bool HasSpeedFloor() const { return request.bounds.floor > 0 && request.bounds.span > 0; }

  /// Ends a span of waiting that has run its length: too few bytes in it fail the exchange.
  void CountWait(double seconds) {
    if (!HasSpeedFloor()) return;
    spanWaited += seconds;
    if (spanWaited < request.bounds.span) return;
    if (static_cast<double>(spanBytes) < request.bounds.floor * spanWaited) {
      Abort(
          fmt::format("the server sent {} bytes in {:.1f} s, under the floor of {} bytes a second",
                      spanBytes, spanWaited, request.bounds.floor));
    }
    spanWaited = 0;
    spanBytes = 0;
  }

  void Step() {
    int count = 0;
    const CURLMcode result = curl_multi_perform(session->multi.get(), &count);
    if (result != CURLM_OK) return End(Error(ErrorKind::Network, curl_multi_strerror(result)));
    const CURLMsg* message = curl_multi_info_read(session->multi.get(), &count);
    if (!message) return;
    const CURLcode outcome = message->data.result;
    if (outcome != CURLE_OK) {
      End(Error(ErrorKind::Network, errorText[0] ? errorText : curl_easy_strerror(outcome)));
    } else if (!headersDone) {
      End(Error(ErrorKind::Network, "the connection closed before the headers were complete"));
    } else {
      End(std::nullopt);
    }
  }

  [[noreturn]] void Abort(std::string_view fault) {
    End(Error(ErrorKind::Timeout, std::string(fault)));
    throw Error(*failure);
  }

  void End(std::optional<Error> error) {
    failure = std::move(error);
    wakeOnCancel.reset();
    session.reset();
  }

  /// The bytes are good until the next call.
  std::string_view NextBytes(size_t limit) {
    if (delivered == body.size()) {
      body.clear();
      delivered = 0;
      // Hands over what the library held back, at once or in the next steps.
      if (std::exchange(paused, false) && session) {
        curl_easy_pause(session->easy.get(), CURLPAUSE_CONT);
      }
    }
    Await(request.bounds.stall, "the server stopped sending", [&] { return !body.empty(); }, true);
    const std::string_view bytes = std::string_view(body).substr(delivered, limit);
    delivered += bytes.size();
    return bytes;
  }

  HttpRequest request;
  double totalDeadline;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerLines{nullptr,
                                                                          curl_slist_free_all};
  char errorText[CURL_ERROR_SIZE] = {};

  long status = 0;
  std::string statusLine;
  HttpHeaders headers;
  size_t headerBytes = 0;
  bool headersDone = false;
  std::string body;
  size_t delivered = 0;
  bool paused = false;
  // The current span of the speed floor: seconds spent waiting for the body, and what came in it.
  double spanWaited = 0;
  size_t spanBytes = 0;
  std::optional<Error> failure;

  // Last, because the handles point to the members above. Empty once the exchange has ended.
  std::unique_ptr<Session, ReturnToPool> session;
  Cancellation::Subscription wakeOnCancel;
};

HttpResponse::HttpResponse(HttpRequest request)
    : transfer_(std::make_unique<Transfer>(std::move(request))) {
  transfer_->Await(transfer_->request.bounds.response, "the server did not answer in time",
                   [this] { return transfer_->headersDone; });
}

HttpResponse::HttpResponse(HttpResponse&& other) noexcept = default;
HttpResponse::~HttpResponse() = default;

int HttpResponse::Status() const { return static_cast<int>(transfer_->status); }
const std::string& HttpResponse::StatusLine() const { return transfer_->statusLine; }
const HttpHeaders& HttpResponse::Headers() const { return transfer_->headers; }

std::optional<int64_t> HttpResponse::ContentLength() const {
  const auto length = TryParse<int64_t>(FindHeader(Headers(), "Content-Length").value_or(""));
  return length >= 0 ? length : std::nullopt;
}

size_t HttpResponse::Read(std::span<char> into) {
  return into.empty() ? 0 : transfer_->NextBytes(into.size()).copy(into.data(), into.size());
}

std::string HttpResponse::ReadToEnd() {
  std::string body;
  for (std::string_view bytes; !(bytes = transfer_->NextBytes(kBlock)).empty();) body += bytes;
  return body;
}

void HttpResponse::CopyTo(Stream& target) {
  for (std::string_view bytes; !(bytes = transfer_->NextBytes(kBlock)).empty();)
    target.Write(bytes);
}

}  // namespace ostrel::base
