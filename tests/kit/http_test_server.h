#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/http.h"

namespace ostrel::kit {

/// Holds a reply back until the test opens it. HttpTestServer::NewGate makes one; copies share it.
class Gate {
 public:
  /// For good: later replies pass at once.
  void Open() const;
  /// For a handler: blocks until the gate is open.
  void Pass() const;

  /// How many replies have come to it.
  int Arrivals() const;
  /// Blocks until that many have; false if it gives up.
  [[nodiscard]] bool AwaitArrivals(int count = 1) const;

 private:
  friend class HttpTestServer;
  struct State;
  Gate();

  std::shared_ptr<State> state_;
};

/// A request as the server got it.
struct ServedRequest {
  std::string method;
  std::string target;  ///< path and query as they were sent
  std::string path;    ///< decoded
  std::string query;   ///< not decoded, without the "?"
  HttpHeaders headers;
  std::string body;
  int connection = 0;  ///< the same for requests that shared a connection

  std::optional<std::string> Header(std::string_view name) const;
  /// A decoded field of the query, or else of a form body.
  std::optional<std::string> Field(std::string_view name) const;
};

/// The server adds the length, answers HEAD without the body, and cuts a 200 to a requested range.
struct HttpReply {
  int status = 200;
  std::string body = {};
  HttpHeaders headers = {};

  static HttpReply Redirect(std::string location, int status = 302);
};

/// What goes wrong with a reply. Positions count the bytes of the body as it is sent.
struct HttpFault {
  int status = 0;  ///< answers with this status and a short error text instead
  bool ignoreRanges = false;
  bool omitLength = false;                   ///< the body ends with the connection
  bool drop = false;                         ///< resets the connection without any answer
  std::optional<size_t> corruptAt = {};      ///< inverts that byte
  std::optional<size_t> truncateAfter = {};  ///< closes the connection there
  std::optional<size_t> resetAfter = {};     ///< resets it there
  std::optional<Gate> stall = {};            ///< waits at this gate before it answers,
  std::optional<size_t> stallAfter = {};     ///< or only at this position
  /// Sends the body from `stallAfter` on (or whole) a byte (or `trickleBytes`) at a time, this many
  /// seconds apart, as a server on a failing network does.
  std::optional<double> trickle = {};
  /// How many bytes each step of a trickle sends.
  size_t trickleBytes = 1;
  /// Sends that many bytes of filler after the body, as if it never ended: without a length, until
  /// they are out or the client has gone.
  std::optional<size_t> overrun = {};
};

/// An HTTP/1.1 server on a free loopback port, with keep-alive. It may be scripted while it runs;
/// a later route wins over an earlier one, and what no route matches gets a 404.
///
///     HttpTestServer server;
///     server.Serve("/a.zip", bytes);
///     server.Inject("/a.zip", {.truncateAfter = 100});
///     Download(server.Url("/a.zip"));
///     EXPECT_EQ(server.Requests().at(1).Header("Range"), "bytes=100-");
///
/// A `path` is matched without the query; one that ends in "*" matches all that start so.
///
/// The client repeats a request once, by itself, when a reused connection gives no answer at all.
class HttpTestServer {
 public:
  /// Runs on the connection's thread, so several may run at once.
  using Handler = std::function<HttpReply(const ServedRequest&)>;
  static constexpr int kAlways = -1;

  HttpTestServer();
  ~HttpTestServer();

  int Port() const;
  /// "http://127.0.0.1:<port>" with `target` appended.
  std::string Url(std::string_view target = "") const;

  void Serve(std::string path, std::string body);
  /// ServeFolder("/cdn", folder) answers "/cdn/a/b" with the file "a/b" as it is at that time.
  void ServeFolder(std::string prefix, std::string folder);
  void Reply(std::string path, HttpReply reply);
  /// One for each request; the last one repeats.
  void ReplyInTurn(std::string path, std::vector<HttpReply> replies);
  void Handle(std::string path, Handler handler);

  /// Spoils the next `times` replies for the path. Faults are used up in the order of injection.
  void Inject(std::string path, HttpFault fault, int times = 1);
  void ClearFaults();
  Gate NewGate();

  /// In order of arrival; a request is listed before it is answered.
  std::vector<ServedRequest> Requests(std::string_view path = "*") const;
  /// Blocks until there are that many; false if it gives up.
  [[nodiscard]] bool AwaitRequests(size_t count, std::string_view path = "*") const;

  /// Opens all gates, ends all connections and refuses new ones.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::kit
