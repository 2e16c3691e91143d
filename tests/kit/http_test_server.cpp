/*
 * Runs a small HTTP/1.1 server on real loopback sockets, whose replies a test can script and
 * spoil. One thread accepts connections and gives each a thread of its own, which loops:
 * Connection parses a request, Record logs it and picks its handler and fault, and Connection
 * writes the reply as that fault bends it. The mutex in HttpTestServer::State guards the lists
 * that these threads share with the test, but handlers and socket traffic run outside it, so a
 * gated reply does not block the other connections. Stop has to end the acceptor before it ends
 * the connections.
 */
#include "kit/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "base/url.h"

namespace ostrel::kit {
namespace {

constexpr std::chrono::seconds kPatience(60);

bool Matches(std::string_view pattern, std::string_view path) {
  return pattern.ends_with('*') ? path.starts_with(pattern.substr(0, pattern.size() - 1))
                                : path == pattern;
}

/// The second is empty when there is no separator.
std::pair<std::string_view, std::string_view> Cut(std::string_view text, char separator) {
  // Splits at the first separator only, so "a=b=c" gives "a" and "b=c". Both views point into the
  // text, which has to outlive them.
  const size_t at = text.find(separator);
  return {text.substr(0, at), at == text.npos ? "" : text.substr(at + 1)};
}

std::string_view ReasonOf(int status) {
  static constexpr std::pair<int, std::string_view> kReasons[] = {{200, "OK"},
                                                                  {204, "No Content"},
                                                                  {206, "Partial Content"},
                                                                  {301, "Moved Permanently"},
                                                                  {302, "Found"},
                                                                  {304, "Not Modified"},
                                                                  {400, "Bad Request"},
                                                                  {401, "Unauthorized"},
                                                                  {403, "Forbidden"},
                                                                  {404, "Not Found"},
                                                                  {408, "Request Timeout"},
                                                                  {416, "Range Not Satisfiable"},
                                                                  {500, "Internal Server Error"},
                                                                  {502, "Bad Gateway"},
                                                                  {503, "Service Unavailable"}};
  for (const auto& [known, reason] : kReasons) {
    if (known == status) return reason;
  }
  return "Status";
}

HttpReply ErrorReply(int status) { return {status, std::string(ReasonOf(status))}; }

/// Understands one range: "bytes=A-B", "bytes=A-" or "bytes=-N".
void CutToRange(HttpReply& reply, std::string_view range) {
  if (!range.starts_with("bytes=")) return;
  const auto [firstText, lastText] = Cut(range.substr(6), '-');
  const auto first = TryParse<size_t>(firstText);
  const auto last = TryParse<size_t>(lastText);
  // The reply stays a whole 200 when the range has no usable number.
  if (!first && !last) return;
  const size_t size = reply.body.size();
  // For a body of 100 bytes, "bytes=-30" begins at 70. The min keeps an N above the size from
  // wrapping below zero; the whole body is sent then.
  const size_t begin = first ? *first : size - std::min(size, *last);
  // One past the last byte: "bytes=10-19" ends at 20. A last position at or beyond the size is
  // clamped to the size.
  const size_t end = first && last && *last < size ? *last + 1 : size;
  // True for "bytes=100-" of 100 bytes, and for any range of an empty body. The 416 still reports
  // the size of the body that it replaces.
  if (begin >= end) {
    reply = ErrorReply(416);
    reply.headers.emplace_back("Content-Range", fmt::format("bytes */{}", size));
    return;
  }
  reply.status = 206;
  reply.body = reply.body.substr(begin, end - begin);
  reply.headers.emplace_back("Content-Range", fmt::format("bytes {}-{}/{}", begin, end - 1, size));
}

// The length is that of the whole reply body, even if Answer then sends less of it. That is how a
// client can tell a truncated reply, and what a HEAD request needs.
std::string HeadOf(const HttpReply& reply, bool omitLength) {
  std::string head = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, ReasonOf(reply.status));
  for (const auto& [name, value] : reply.headers) head += fmt::format("{}: {}\r\n", name, value);
  if (omitLength) {
    head += "Connection: close\r\n";
  } else if (!FindHeader(reply.headers, "Content-Length")) {
    head += fmt::format("Content-Length: {}\r\n", reply.body.size());
  }
  return head + "\r\n";
}

// Speaks HTTP over one socket, for one thread. It does not own the socket: Converse closes it.
class Connection {
 public:
  explicit Connection(int socket) : socket_(socket) {
    // Without this the kernel may gather small writes, and the pieces of a trickle would arrive
    // together.
    const int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A client that stops reading cannot hold a sender for ever.
    const timeval patience = {kPatience.count(), 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  }

  // Gives nothing once the client has closed or the read fails, be it between two requests or in
  // the middle of one.
  std::optional<ServedRequest> ReadRequest() {
    size_t headEnd = 0;
    while ((headEnd = input_.find("\r\n\r\n")) == input_.npos) {
      if (!ReadMore()) return std::nullopt;
    }
    ServedRequest request = ParseHead(Take(headEnd + 4));
    // A missing or unreadable length counts as no body.
    const size_t length =
        TryParse<size_t>(request.Header("Content-Length").value_or("")).value_or(0);
    while (input_.size() < length) {
      if (!ReadMore()) return std::nullopt;
    }
    // Bytes beyond this request stay in input_ and begin the next one on the connection.
    request.body = Take(length);
    return request;
  }

  /// Returns whether the connection stays open.
  bool Answer(const ServedRequest& request, HttpReply reply, const HttpFault& fault) {
    // Cutting comes first, so the fault's positions count within the range: with "bytes=100-",
    // corruptAt 5 spoils byte 105 of the resource. A handler's own 206 is left as it is.
    if (reply.status == 200 && !fault.ignoreRanges) {
      CutToRange(reply, request.Header("Range").value_or(""));
    }
    if (fault.corruptAt && *fault.corruptAt < reply.body.size())
      reply.body[*fault.corruptAt] ^= '\xFF';
    // A reset wins over a truncation when both are set. Only the view is shortened, so that HeadOf
    // still announces the full length.
    const auto cut = fault.resetAfter ? fault.resetAfter : fault.truncateAfter;
    std::string_view body = reply.body;
    body = body.substr(0, request.method == "HEAD" ? 0 : cut.value_or(body.npos));

    if (fault.stall && !fault.stallAfter) fault.stall->Pass();
    // Takes effect only when Converse closes the socket, so the bytes before resetAfter are still
    // written first.
    if (fault.drop || fault.resetAfter) ResetOnClose();
    if (fault.drop) return false;
    const bool omitLength = fault.omitLength || fault.overrun;
    // Decides what goes out together with the head when no stallAfter is set: nothing for a
    // trickle, else the whole body. With stallAfter 10 and a body of 100, 10 bytes go with the
    // head and 90 after the gate.
    const size_t whole = fault.trickle ? 0 : body.npos;
    const std::string_view early = body.substr(0, fault.stallAfter.value_or(whole));
    if (!Send(HeadOf(reply, omitLength).append(early))) return false;
    if (fault.stall && fault.stallAfter) fault.stall->Pass();
    if (!(fault.trickle ? Trickle(body.substr(early.size()), *fault.trickle, fault.trickleBytes)
                        : Send(body.substr(early.size()))))
      return false;
    if (fault.overrun && request.method != "HEAD") SendFiller(*fault.overrun);
    // After a cut the client still expects bytes, and would take a next reply for them; without a
    // length, only the close marks the end of the body.
    return !cut && !omitLength &&
           !EqualsIgnoreCase(request.Header("Connection").value_or(""), "close");
  }

 private:
  static ServedRequest ParseHead(std::string_view head) {
    const std::vector<std::string> lines = SplitLines(head);
    // "GET /a?x=1 HTTP/1.1" gives the method "GET", the target "/a?x=1", the path "/a" and the
    // query "x=1".
    const auto [method, rest] = Cut(lines[0], ' ');
    ServedRequest request;
    request.method = method;
    request.target = Cut(rest, ' ').first;
    // Splits before decoding, so an encoded "?" stays part of the path.
    const auto [path, query] = Cut(request.target, '?');
    request.path = PercentDecode(path);
    request.query = query;
    for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
      // Only the first colon separates, so a Host value keeps its port.
      const auto [name, value] = Cut(lines[i], ':');
      request.headers.emplace_back(name, Trim(value));
    }
    return request;
  }

  bool ReadMore() {
    char block[16384];
    const ssize_t count = TEMP_FAILURE_RETRY(::recv(socket_, block, sizeof block, 0));
    if (count > 0) input_.append(block, count);
    // Zero means that the client has closed its side, a negative count an error; both end the
    // conversation.
    return count > 0;
  }

  std::string Take(size_t count) {
    std::string taken = input_.substr(0, count);
    input_.erase(0, count);
    return taken;
  }

  bool Send(std::string_view bytes) const {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a vanished client into an error here instead of a SIGPIPE. One call may
      // take only part of the bytes, hence the loop.
      const ssize_t count =
          TEMP_FAILURE_RETRY(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
      if (count < 0) return false;
      bytes.remove_prefix(count);
    }
    return true;
  }

  bool Trickle(std::string_view bytes, double pause, size_t step) const {
    // A step of 0 would never advance.
    step = std::max<size_t>(step, 1);
    for (size_t at = 0; at < bytes.size(); at += step) {
      std::this_thread::sleep_for(std::chrono::duration<double>(pause));
      if (!Send(bytes.substr(at, step))) return false;
    }
    return true;
  }

  void SendFiller(size_t count) const {
    // One block of at most 64 KiB is sent repeatedly, so a huge overrun needs little memory.
    const std::string block(std::min<size_t>(count, 65536), 'x');
    for (size_t left = count; left > 0;) {
      const size_t size = std::min(left, block.size());
      if (!Send({block.data(), size})) return;
      left -= size;
    }
  }

  void ResetOnClose() const {
    // Lingering for zero seconds makes close() drop unsent data and send a reset instead of a
    // normal end.
    const linger atOnce = {1, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
  }

  int socket_;
  std::string input_;
};

}  // namespace

struct Gate::State {
  std::mutex mutex;
  // Serves both those who wait for the opening and those who wait for arrivals, so it has to be
  // notify_all: waking a single thread could pick the wrong kind.
  std::condition_variable changed;
  bool open = false;
  int arrivals = 0;
};

Gate::Gate() : state_(std::make_shared<State>()) {}

void Gate::Open() const {
  const std::lock_guard lock(state_->mutex);
  state_->open = true;
  state_->changed.notify_all();
}

void Gate::Pass() const {
  std::unique_lock lock(state_->mutex);
  // Counted before the wait, and also when the gate is already open, so AwaitArrivals can return
  // while the reply is still held back.
  ++state_->arrivals;
  state_->changed.notify_all();
  state_->changed.wait(lock, [&] { return state_->open; });
}

int Gate::Arrivals() const {
  const std::lock_guard lock(state_->mutex);
  return state_->arrivals;
}

bool Gate::AwaitArrivals(int count) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, kPatience, [&] { return state_->arrivals >= count; });
}

std::optional<std::string> ServedRequest::Header(std::string_view name) const {
  return FindHeader(headers, name);
}

std::optional<std::string> ServedRequest::Field(std::string_view name) const {
  // The query comes first, so it wins when both have the field. The string has to live as long as
  // the views that the loop takes from it.
  const std::string fields = query + "&" + body;
  for (const std::string_view field : SplitViews(fields, "&", SplitMode::DropEmpty)) {
    const auto [key, value] = Cut(field, '=');
    // A field without "=" yields an empty string, not nullopt.
    if (PercentDecode(key, SpaceAs::Plus) == name) return PercentDecode(value, SpaceAs::Plus);
  }
  return std::nullopt;
}

HttpReply HttpReply::Redirect(std::string location, int status) {
  return {status, "", {{"Location", std::move(location)}}};
}

struct HttpTestServer::State {
  struct Route {
    std::string path;
    // Shared, so that a connection can run the handler without the lock while Handle adds routes.
    std::shared_ptr<Handler> handler;
  };
  struct Injection {
    std::string path;
    HttpFault fault;
    // Record counts this down and erases the entry at 0; kAlways is never counted.
    int times;
  };

  void Listen() {
    // The port stays 0, which asks the kernel for a free one; getsockname then reads back which it
    // chose.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener, generic, size) != 0 || ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, generic, &size) != 0) {
      Throw(ErrorKind::Network, "cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
  }

  void Accept() {
    // Numbers start at 1, so they differ from the 0 of a request that no connection has received.
    for (int number = 1;; ++number) {
      const int socket = TEMP_FAILURE_RETRY(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      // Stop ends this loop by shutting the listener down, which makes the blocked accept4 fail.
      if (socket < 0) return;
      const std::lock_guard lock(mutex);
      sockets.insert(socket);
      threads.emplace_back([this, socket, number] { Converse(socket, number); });
    }
  }

  void Converse(int socket, int number) {
    Connection connection(socket);
    while (auto request = connection.ReadRequest()) {
      request->connection = number;
      const auto [handler, fault] = Record(*request);
      // A fault with a status skips the handler, but the request has been recorded all the same.
      HttpReply reply = fault.status ? ErrorReply(fault.status) : ReplyOf(handler.get(), *request);
      if (!connection.Answer(*request, std::move(reply), fault)) break;
    }
    // Erasing and closing share one lock. Otherwise the kernel could reuse the number in between,
    // and Stop might shut down a socket that is not the server's.
    const std::lock_guard lock(mutex);
    sockets.erase(socket);
    ::close(socket);
  }

  static HttpReply ReplyOf(const Handler* handler, const ServedRequest& request) {
    // An exception that left the connection's thread would terminate the whole test process, so it
    // becomes a 500 with its text.
    try {
      return handler ? (*handler)(request) : ErrorReply(404);
    } catch (const std::exception& error) {
      return {500, FullText(error)};
    }
  }

  /// Decides the request's fate in the same step, so that a test that sees it may change the
  /// script.
  std::pair<std::shared_ptr<Handler>, HttpFault> Record(const ServedRequest& request) {
    const std::lock_guard lock(mutex);
    requests.push_back(request);
    arrived.notify_all();
    const auto applies = [&](const auto& rule) { return Matches(rule.path, request.path); };
    HttpFault fault;
    // Only the first matching injection applies to a request. With times 2, the first request
    // leaves 1 and the second 0, which erases the entry; the fault is copied before that.
    if (const auto next = std::ranges::find_if(injections, applies); next != injections.end()) {
      fault = next->fault;
      if (next->times != kAlways && --next->times == 0) injections.erase(next);
    }
    // Searching from the back lets a later route win.
    const auto route = std::find_if(routes.rbegin(), routes.rend(), applies);
    return {route == routes.rend() ? nullptr : route->handler, fault};
  }

  // The caller must hold the mutex.
  std::vector<ServedRequest> RequestsFor(std::string_view path) const {
    std::vector<ServedRequest> found;
    for (const ServedRequest& request : requests) {
      if (Matches(path, request.path)) found.push_back(request);
    }
    return found;
  }

  int listener = -1;
  int port = 0;
  std::thread acceptor;

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Route> routes;
  std::vector<Injection> injections;
  std::vector<Gate> gates;
  std::vector<ServedRequest> requests;
  std::set<int> sockets;
  std::vector<std::thread> threads;
};

HttpTestServer::HttpTestServer() : state_(std::make_unique<State>()) {
  // Listening before the thread starts means that the port is known, and clients can already
  // connect, when the constructor returns.
  state_->Listen();
  // The raw pointer stays valid because Stop, called by the destructor, joins the threads before
  // the state is freed.
  state_->acceptor = std::thread([state = state_.get()] { state->Accept(); });
}

HttpTestServer::~HttpTestServer() { Stop(); }

int HttpTestServer::Port() const { return state_->port; }

std::string HttpTestServer::Url(std::string_view target) const {
  return fmt::format("http://127.0.0.1:{}{}", Port(), target);
}

void HttpTestServer::Serve(std::string path, std::string body) {
  Reply(std::move(path), {.body = std::move(body)});
}

void HttpTestServer::ServeFolder(std::string prefix, std::string folder) {
  // Without the slash, a prefix "/cdn" would also catch "/cdnx".
  if (!prefix.ends_with('/')) prefix += '/';
  Handle(prefix + "*", [prefix, folder = std::move(folder)](const ServedRequest& request) {
    const auto file = ConfinedPath(folder, TrimStart(request.path.substr(prefix.size()), "/"));
    return file && files::Exists(*file) ? HttpReply{.body = files::ReadBytes(*file)}
                                        : ErrorReply(404);
  });
}

void HttpTestServer::Reply(std::string path, HttpReply reply) {
  Handle(std::move(path), [reply = std::move(reply)](const ServedRequest&) { return reply; });
}

void HttpTestServer::ReplyInTurn(std::string path, std::vector<HttpReply> replies) {
  // Held by pointer because a std::function must be copyable and an atomic is not; it also lets
  // connections that run at once share one count.
  const auto turn = std::make_shared<std::atomic<size_t>>(0);
  Handle(std::move(path), [turn, replies = std::move(replies)](const ServedRequest&) {
    // Three replies are taken as 0, 1, 2, 2 and so on. With an empty list at() throws, which
    // ReplyOf turns into a 500.
    return replies.at(std::min(turn->fetch_add(1), replies.size() - 1));
  });
}

void HttpTestServer::Handle(std::string path, Handler handler) {
  const std::lock_guard lock(state_->mutex);
  state_->routes.push_back({std::move(path), std::make_shared<Handler>(std::move(handler))});
}

void HttpTestServer::Inject(std::string path, HttpFault fault, int times) {
  const std::lock_guard lock(state_->mutex);
  if (times != 0) state_->injections.push_back({std::move(path), std::move(fault), times});
}

void HttpTestServer::ClearFaults() {
  const std::lock_guard lock(state_->mutex);
  state_->injections.clear();
}

Gate HttpTestServer::NewGate() {
  const std::lock_guard lock(state_->mutex);
  // The list keeps a copy that shares the gate's state, so that Stop can open it.
  return state_->gates.emplace_back(Gate());
}

std::vector<ServedRequest> HttpTestServer::Requests(std::string_view path) const {
  const std::lock_guard lock(state_->mutex);
  return state_->RequestsFor(path);
}

bool HttpTestServer::AwaitRequests(size_t count, std::string_view path) const {
  std::unique_lock lock(state_->mutex);
  return state_->arrived.wait_for(lock, kPatience,
                                  [&] { return state_->RequestsFor(path).size() >= count; });
}

void HttpTestServer::Stop() {
  // A second call, such as the destructor's after an explicit Stop, finds the acceptor joined and
  // does nothing.
  if (!state_->acceptor.joinable()) return;
  ::shutdown(state_->listener, SHUT_RDWR);
  // From here on no socket or thread can be added, so the threads can be walked below without the
  // lock.
  state_->acceptor.join();
  ::close(state_->listener);
  {
    const std::lock_guard lock(state_->mutex);
    // Wakes threads blocked in recv or send. Each of them still closes its own socket.
    for (const int socket : state_->sockets) ::shutdown(socket, SHUT_RDWR);
    for (const Gate& gate : state_->gates) gate.Open();
  }
  // The lock must be free by now, since each connection's thread takes it once more as it ends.
  for (std::thread& thread : state_->threads) thread.join();
}

}  // namespace ostrel::kit
