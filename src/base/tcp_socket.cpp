#include "base/tcp_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <mutex>
#include <utility>

#include "base/scope_exit.h"
#include "base/socket_thread.h"
#include "base/text.h"
#include "base/workers.h"

namespace ostrel::base {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

constexpr const char* kClosed = "the socket is closed";
constexpr size_t kMaxReceive = size_t{1} << 20;

void RunUntilShutdown(asio::io_context& context) {
  const auto keepRunning = asio::make_work_guard(context);
  const auto stop = Cancellation().OnCancel([&context] { context.stop(); });
  while (!context.stopped()) {
    try {
      context.run();
    } catch (const std::exception&) {
      // A job reports it, so that this thread can go on serving the other sockets.
      Workers::Run([error = std::current_exception()] { std::rethrow_exception(error); });
    }
  }
}

/// `direction` is POLLOUT or POLLIN.
[[noreturn]] void FailTransfer(short direction, int error) {
  Throw(ErrorKind::Network, fmt::format("cannot {}: {}", direction == POLLOUT ? "send" : "receive",
                                        std::generic_category().message(error)));
}

}  // namespace

asio::io_context& SocketContext() {
  static asio::io_context* context = [] {
    auto* created = new asio::io_context;
    Workers::RunService([created] { RunUntilShutdown(*created); });
    return created;
  }();
  return *context;
}

std::string ResolveHost(std::string_view host) {
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  char numeric[NI_MAXHOST] = {};
  int error = host.empty() || host.find('\0') != host.npos
                  ? EAI_NONAME
                  : ::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found);
  if (error == 0) {
    error = ::getnameinfo(found->ai_addr, found->ai_addrlen, numeric, sizeof numeric, nullptr, 0,
                          NI_NUMERICHOST);
    ::freeaddrinfo(found);
  }
  if (error != 0) {
    Throw(ErrorKind::Network, fmt::format("cannot resolve '{}': {}", host, ::gai_strerror(error)));
  }
  return numeric;
}

/// Only single-step operations are started, and those never come back to the socket object, so
/// the lock keeps every use of it apart from the close. No handler runs under the lock.
struct TcpSocket::State {
  Failure Open(std::string_view address, int port, tcp::endpoint& peer) {
    if (closed) return kClosed;
    if (socket.is_open()) return "the socket is in use";
    error_code error;
    peer.address(asio::ip::make_address(std::string(address), error));
    peer.port(static_cast<uint16_t>(port));
    if (error || !std::in_range<uint16_t>(port)) {
      return fmt::format("'{}' port {} is no numeric address", address, port);
    }
    socket.open(peer.protocol(), error);
    if (error) return error.message();
    // These only tune the connection, which works without them.
    socket.set_option(tcp::no_delay(true), error);
    if (sendBufferSize > 0) socket.set_option(tcp::socket::send_buffer_size(sendBufferSize), error);
    if (receiveBufferSize > 0) {
      socket.set_option(tcp::socket::receive_buffer_size(receiveBufferSize), error);
    }
    return std::nullopt;
  }

  Failure EndConnect(const error_code& error) {
    const std::lock_guard lock(mutex);
    if (closed) return kClosed;
    connected = !error;
    if (connected) return std::nullopt;
    error_code ignored;
    socket.close(ignored);
    return error.message();
  }

  Failure EndReceive(const error_code& error) {
    const std::lock_guard lock(mutex);
    if (closed) return kClosed;
    if (error) connected = false;
    return error && error != asio::error::eof ? Failure(error.message()) : std::nullopt;
  }

  /// Repeats a call that does not block until it has moved some bytes.
  size_t Transfer(short direction, const std::function<ssize_t(int descriptor)>& attempt) {
    while (true) {
      std::unique_lock lock(mutex);
      if (!socket.is_open()) FailTransfer(direction, ENOTCONN);
      const ssize_t count = attempt(socket.native_handle());
      if (count >= 0) return count;
      if (errno != EAGAIN && errno != EINTR) {
        connected = false;
        FailTransfer(direction, errno);
      }
      Await(direction, lock);
    }
  }

  /// Waits on a duplicate, which a close on another thread wakes but cannot take away.
  void Await(short direction, std::unique_lock<std::mutex>& lock) {
    pollfd wait = {::fcntl(socket.native_handle(), F_DUPFD_CLOEXEC, 0), direction, 0};
    if (wait.fd < 0) FailTransfer(direction, errno);
    lock.unlock();
    const ScopeExit release([&] { ::close(wait.fd); });
    const auto endAtShutdown =
        Cancellation().OnCancel([fd = wait.fd] { ::shutdown(fd, SHUT_RDWR); });
    ::poll(&wait, 1, -1);
  }

  std::mutex sendMutex;  // keeps the bytes of one Send together
  std::mutex mutex;
  tcp::socket socket{SocketContext()};
  int sendBufferSize = 0;
  int receiveBufferSize = 0;
  bool connected = false;
  bool closed = false;
};

TcpSocket::TcpSocket() : state_(std::make_shared<State>()) {}
TcpSocket::~TcpSocket() { Close(); }

void TcpSocket::Connect(std::string_view address, int port,
                        std::function<void(const Failure&)> done) {
  auto report = [done = std::move(done), pending = PendingWork()](const Failure& failure) {
    if (done) done(failure);
  };
  const std::shared_ptr<State> state = state_;
  const std::lock_guard lock(state->mutex);
  tcp::endpoint peer;
  if (const Failure failure = state->Open(address, port, peer)) {
    asio::post(SocketContext(), [report = std::move(report), failure] { report(failure); });
    return;
  }
  state->socket.async_connect(peer, [state, report = std::move(report)](const error_code& error) {
    report(state->EndConnect(error));
  });
}

void TcpSocket::Receive(size_t limit,
                        std::function<void(std::string_view bytes, const Failure&)> done) {
  if (limit == 0) Throw(ErrorKind::Argument, "a receive needs room for at least one byte");
  limit = std::min(limit, kMaxReceive);
  // A buffer of its own, since a handler may start the next receive and then read on.
  auto bytes = std::make_unique_for_overwrite<char[]>(limit);
  const auto buffer = asio::buffer(bytes.get(), limit);
  const std::shared_ptr<State> state = state_;
  const std::lock_guard lock(state->mutex);
  state->socket.async_read_some(buffer, [state, bytes = std::move(bytes), done = std::move(done)](
                                            const error_code& error, size_t count) {
    const Failure failure = state->EndReceive(error);
    done({bytes.get(), failure ? 0 : count}, failure);
  });
}

void TcpSocket::Send(std::string_view bytes) {
  const std::shared_ptr<State> state = state_;
  const std::lock_guard whole(state->sendMutex);
  while (!bytes.empty()) {
    bytes.remove_prefix(state->Transfer(POLLOUT, [&](int descriptor) {
      return ::send(descriptor, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }));
  }
}

size_t TcpSocket::ReceiveNow(std::span<char> into) {
  const std::shared_ptr<State> state = state_;
  return state->Transfer(POLLIN, [&](int descriptor) {
    return ::recv(descriptor, into.data(), into.size(), MSG_DONTWAIT);
  });
}

size_t TcpSocket::Available() const {
  const std::lock_guard lock(state_->mutex);
  error_code ignored;
  return state_->socket.available(ignored);
}

void TcpSocket::SetSendBufferSize(int bytes) {
  const std::lock_guard lock(state_->mutex);
  state_->sendBufferSize = bytes;
}

void TcpSocket::SetReceiveBufferSize(int bytes) {
  const std::lock_guard lock(state_->mutex);
  state_->receiveBufferSize = bytes;
}

bool TcpSocket::IsConnected() const {
  const std::lock_guard lock(state_->mutex);
  return state_->connected;
}

void TcpSocket::Close() {
  const std::shared_ptr<State> state = state_;
  const std::lock_guard lock(state->mutex);
  state->closed = true;
  state->connected = false;
  error_code ignored;
  state->socket.shutdown(tcp::socket::shutdown_both, ignored);
  state->socket.close(ignored);
}

}  // namespace ostrel::base
