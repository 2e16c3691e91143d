/*
 * Serves HTTP on loopback by turning each message into a Request, passing it to the handler and
 * writing the Reply as text or as a file. A connection is kept for further requests as long as the
 * client's messages allow it. Only errors of the handler become a 500; a failed read or write
 * leaves the conversation and so ends the connection.
 */
#include "standin/http_server.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "base/files.h"
#include "base/number.h"
#include "base/pattern.h"
#include "base/text.h"
#include "base/url.h"
#include "standin/loopback.h"

namespace ostrel::standin {
namespace {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;
using Message = http::request<http::string_body>;

constexpr int64_t kBlockSize = 256 * 1024;

std::string OriginOf(int port) { return fmt::format("http://127.0.0.1:{}", port); }

void AddFields(Request& request, std::string_view form) {
  for (const std::string_view pair : SplitViews(form, "&", SplitMode::DropEmpty)) {
    // A pair without an equals sign becomes a name with an empty value. A name that comes again
    // replaces the earlier value.
    const size_t equals = pair.find('=');
    request.fields[PercentDecode(pair.substr(0, equals), SpaceAs::Plus)] =
        equals == pair.npos ? "" : PercentDecode(pair.substr(equals + 1), SpaceAs::Plus);
  }
}

Request RequestOf(const Message& message, int port) {
  const std::string target(message.target());
  const size_t query = target.find('?');
  Request request{OriginOf(port), PercentDecode(target.substr(0, query))};
  if (query != target.npos) AddFields(request, target.substr(query + 1));
  // Added after the query, so the body's value wins where both have the same name.
  AddFields(request, message.body());
  return request;
}

/// Answers one request.
class Exchange {
 public:
  Exchange(tcp::socket& socket, const Message& message) : socket_(socket), message_(message) {}

  void Answer(const HttpServer::Handler& handler) {
    Reply reply;
    try {
      reply = handler(RequestOf(message_, socket_.local_endpoint().port()));
    } catch (const Error& error) {
      return SendText(500, "text/plain", error.what());
    }
    // A reply with both parts is answered with its JSON.
    if (!reply.json.empty()) return SendText(200, "application/json", reply.json);
    if (!files::Exists(reply.file)) return SendText(404, "text/plain", "Not Found");
    SendFile(File(reply.file, File::Mode::Read));
  }

 private:
  bool WantsBody() const { return message_.method() != http::verb::head; }
  void Write(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }

  void SendHead(unsigned status, int64_t length, std::string_view header) {
    Write(fmt::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\n{}\r\n\r\n", status,
                      std::string(http::obsolete_reason(http::int_to_status(status))), length,
                      header));
  }

  void SendText(unsigned status, std::string_view type, const std::string& text) {
    SendHead(status, std::ssize(text), fmt::format("Content-Type: {}; charset=utf-8", type));
    if (WantsBody()) Write(text);
  }

  void SendFile(const File& file) {
    static const Pattern kRange(R"(^bytes=([0-9]{1,18})-([0-9]{0,18})$)");
    const std::string rangeHeader(message_[http::field::range]);
    const int64_t size = file.Length();
    int64_t begin = 0;
    int64_t end = size;
    // For a file of 1000 bytes, "bytes=200-299" gives begin 200 and end 300, and "bytes=200-" runs
    // to 1000. A header of another form gets the whole file. Eighteen digits at most fit an
    // int64_t, even with one added.
    if (const auto range = kRange.Find(rangeHeader); range && size > 0) {
      begin = Parse<int64_t>(range->groups[1]);
      // The patch downloader asks for one byte more than there is.
      end = std::min(size, TryParse<int64_t>(range->groups[2]).value_or(size) + 1);
      if (begin >= end) return SendHead(416, 0, fmt::format("Content-Range: bytes */{}", size));
      SendHead(206, end - begin,
               fmt::format("Content-Range: bytes {}-{}/{}", begin, end - 1, size));
    } else {
      SendHead(200, size, "Accept-Ranges: bytes");
    }
    // Reads in blocks so that a large file is never held whole: 600 KiB goes out as 256, 256 and
    // 88. A HEAD request skips the loop.
    for (; WantsBody() && begin < end; begin += kBlockSize) {
      Write(file.ReadAt(begin, std::min(kBlockSize, end - begin)));
    }
  }

  tcp::socket& socket_;
  const Message& message_;
};

}  // namespace

std::string Request::Field(const std::string& name) const {
  const auto found = fields.find(name);
  return found == fields.end() ? "" : found->second;
}

HttpServer::HttpServer(const Handler& handler) {
  // The handler is captured by copy because connections go on after the constructor has returned.
  origin_ = OriginOf(ServeOnLoopback(0, stop_, [handler](tcp::socket& socket) {
    // Lives outside the loop because a read may take in the start of the next request, which must
    // be there for the next turn.
    boost::beast::flat_buffer buffer;
    for (bool keepAlive = true; keepAlive;) {
      Message message;
      http::read(socket, buffer, message);
      Exchange(socket, message).Answer(handler);
      keepAlive = message.keep_alive();
    }
    socket.shutdown(tcp::socket::shutdown_send);
  }));
}

}  // namespace ostrel::standin
