#include "standin/game_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "base/crypto.h"
#include "base/number.h"
#include "base/socket_thread.h"
#include "base/workers.h"
#include "net/tcp/erl_tcp_connect.h"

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

  std::string CertifyFrame() const { return std::string("\0\x08", 2) + seeds_; }
  std::string CertifyText() const {
    return fmt::format("send_pk?=8&R={}&S={}", ClientSendSeed(), ClientReceiveSeed());
  }

  /// The answers to the frames that these bytes complete.
  std::string Answer(std::string_view bytes) {
    received_ += bytes;
    int done = 0;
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
    const int flagsAt = 1 + static_cast<uint8_t>(At(body, 0)) + 2;
    if (!(At(body, flagsAt) & net::ErlTcpConnect::kScrambled)) return;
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
  stream.binary(true);
  while (true) {
    std::string message;
    auto buffer = asio::dynamic_buffer(message);
    stream.read(buffer);
    if (stream.got_binary()) stream.write(asio::buffer(echo.Answer(message)));
  }
}

/// Wakes the thread that blocks on the socket. It goes by a duplicate, since the WebSocket closes
/// the socket by itself, and its number may then be another's.
Cancellation::Subscription ShutDownAt(const Cancellation& stop, int descriptor) {
  const std::shared_ptr<int> duplicate(new int(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0)),
                                       [](const int* owned) {
                                         ::close(*owned);
                                         delete owned;
                                       });
  return stop.OnCancel([duplicate] { ::shutdown(*duplicate, SHUT_RDWR); });
}

void Serve(tcp::socket& socket, GameServer::Transport transport, GameServer::Bodies bodies,
           const Cancellation& stop) {
  const auto wake = ShutDownAt(stop, socket.native_handle());
  try {
    socket.set_option(tcp::no_delay(true));
    (transport == GameServer::Transport::Tcp ? ServeTcp : ServeWebSocket)(socket, Echo(bodies));
  } catch (const std::exception&) {
    // The client has gone, or has sent what is no message. Either way its connection ends here.
  }
}

std::shared_ptr<tcp::acceptor> Listen(int port) {
  try {
    const tcp::endpoint loopback(asio::ip::address_v4::loopback(), static_cast<uint16_t>(port));
    return std::make_shared<tcp::acceptor>(SocketContext(), loopback);
  } catch (const boost::system::system_error& error) {
    Throw(ErrorKind::Network, fmt::format("cannot listen on port {}: {}", port, error.what()));
  }
}

}  // namespace

GameServer::GameServer(Transport transport, Bodies bodies, int port) {
  const std::shared_ptr<tcp::acceptor> acceptor = Listen(port);
  port_ = acceptor->local_endpoint().port();
  Workers::RunService([acceptor, transport, bodies, stop = stop_] {
    const auto wake = ShutDownAt(stop, acceptor->native_handle());
    for (boost::system::error_code error; !stop.IsCancelled();) {
      const auto socket = std::make_shared<tcp::socket>(acceptor->accept(error));
      if (error) return;
      Workers::RunService([=] { Serve(*socket, transport, bodies, stop); });
    }
  });
}

}  // namespace ostrel::standin
