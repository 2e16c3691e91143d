/*
 * Runs an echo server for the game's framed protocol over plain TCP or WebSocket. Each connection
 * first gets its two seeds, then every complete frame comes back, rescrambled where its flags ask
 * for it. The protocol state lives in one object per connection, so clients share nothing.
 */
#include "standin/game_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "base/crypto.h"
#include "base/number.h"
#include "net/tcp/erl_tcp_connect.h"
#include "standin/loopback.h"

namespace ostrel::standin {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using net::BytesUtils;

/// The protocol towards one client, whatever carries it.
class Echo {
 public:
  explicit Echo(GameServer::Bodies bodies) : bodies_(bodies) {
    fromClient_.Seed(ClientSendSeed());
    toClient_.Seed(ClientReceiveSeed());
  }

  // The explicit length keeps the leading zero byte, at which a plain C string would end. The two
  // bytes are the frame length, 8, for the eight seed bytes.
  std::string CertifyFrame() const { return std::string("\0\x08", 2) + seeds_; }
  std::string CertifyText() const {
    return fmt::format("send_pk?=8&R={}&S={}", ClientSendSeed(), ClientReceiveSeed());
  }

  /// The answers to the frames that these bytes complete.
  std::string Answer(std::string_view bytes) {
    received_ += bytes;
    int done = 0;
    // Each frame is a two-byte length and a body. If 00 03 a b c 00 has arrived, `done` becomes 5
    // and the last byte waits for the next call.
    while (std::ssize(received_) - done >= 2) {
      const int length = BytesUtils::ReadUnsignedShort(received_, done, false);
      if (std::ssize(received_) - done - 2 < length) break;
      if (bodies_ == GameServer::Bodies::Flagged)
        Rescramble(net::Slice(received_, done + 2, length));
      done += 2 + length;
    }
    std::string answers = received_.substr(0, done);
    received_.erase(0, done);
    return answers;
  }

 private:
  int32_t ClientSendSeed() const { return BytesUtils::ReadInt(seeds_, 0, false); }
  int32_t ClientReceiveSeed() const { return BytesUtils::ReadInt(seeds_, 4, false); }

  void Rescramble(std::span<char> body) {
    // The flags follow a length byte, that many bytes and two more: with a first byte of 4 they
    // are at index 7.
    const int flagsAt = 1 + static_cast<uint8_t>(At(body, 0)) + 2;
    if (!(At(body, flagsAt) & net::ErlTcpConnect::kScrambled)) return;
    // Takes off the client's sending stream, then puts on the one that it receives with.
    fromClient_.Apply(body.subspan(flagsAt + 1));
    toClient_.Apply(body.subspan(flagsAt + 1));
  }

  const GameServer::Bodies bodies_;
  const std::string seeds_ = RandomBytes(8);
  net::KeyStream fromClient_;
  net::KeyStream toClient_;
  std::string received_;
};

// These two end by the error of a read or a write.

[[noreturn]] void ServeTcp(tcp::socket& socket, Echo echo) {
  asio::write(socket, asio::buffer(echo.CertifyFrame()));
  for (std::array<char, 16384> bytes;;) {
    const size_t count = socket.read_some(asio::buffer(bytes));
    asio::write(socket, asio::buffer(echo.Answer({bytes.data(), count})));
  }
}

[[noreturn]] void ServeWebSocket(tcp::socket& socket, Echo echo) {
  boost::beast::websocket::stream<tcp::socket&, /*deflateSupported=*/false> stream(socket);
  stream.accept();
  stream.write(asio::buffer(echo.CertifyText()));
  // Set only after the certification, which has to go out as a text message.
  stream.binary(true);
  while (true) {
    std::string message;
    auto buffer = asio::dynamic_buffer(message);
    stream.read(buffer);
    if (stream.got_binary()) stream.write(asio::buffer(echo.Answer(message)));
  }
}

}  // namespace

GameServer::GameServer(Transport transport, Bodies bodies, int port) {
  port_ = ServeOnLoopback(port, stop_, [transport, bodies](tcp::socket& socket) {
    (transport == Transport::Tcp ? ServeTcp : ServeWebSocket)(socket, Echo(bodies));
  });
}

}  // namespace ostrel::standin
