#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/cancellation.h"

namespace ostrel::standin {

struct Request {
  /// "http://127.0.0.1:<port>".
  std::string origin;
  /// Decoded, without the query.
  std::string path;
  /// Those of the query and of a form, decoded.
  std::map<std::string, std::string> fields = {};

  /// Empty when there is none.
  std::string Field(const std::string& name) const;
};

/// A JSON text, or a file, of which a request can ask for a range of bytes. Neither is a 404.
struct Reply {
  std::string json = {};
  std::string file = {};
};

/// An HTTP server on a free loopback port.
class HttpServer {
 public:
  /// Runs on the connection's thread. An error that it lets out is a 500 with the error's text.
  using Handler = std::function<Reply(const Request&)>;

  explicit HttpServer(const Handler& handler);
  HttpServer(const HttpServer&) = delete;
  ~HttpServer() { stop_.Cancel(); }

  const std::string& Origin() const { return origin_; }

 private:
  Cancellation stop_;
  std::string origin_;
};

}  // namespace ostrel::standin
