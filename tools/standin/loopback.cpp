#include "standin/loopback.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/socket_thread.h"
#include "base/text.h"
#include "base/workers.h"

namespace ostrel::standin {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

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

void Serve(tcp::socket& socket, const Conversation& conversation, const Cancellation& stop) {
  const auto wake = ShutDownAt(stop, socket.native_handle());
  try {
    socket.set_option(tcp::no_delay(true));
    conversation(socket);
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

int ServeOnLoopback(int port, const Cancellation& stop, const Conversation& conversation) {
  const std::shared_ptr<tcp::acceptor> acceptor = Listen(port);
  const int boundPort = acceptor->local_endpoint().port();
  Workers::RunService([=] {
    const auto wake = ShutDownAt(stop, acceptor->native_handle());
    for (boost::system::error_code error; !stop.IsCancelled();) {
      const auto socket = std::make_shared<tcp::socket>(acceptor->accept(error));
      if (error) return;
      Workers::RunService([=] { Serve(*socket, conversation, stop); });
    }
  });
  return boundPort;
}

}  // namespace ostrel::standin
