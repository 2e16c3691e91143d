/*
 * Adapts one TCP socket to the byte-stream interface, with a read-ahead buffer in between. Reads
 * drain the buffer first and turn to the system socket only when it has nothing left; an
 * asynchronous read then asks for up to kReadAhead bytes and keeps the surplus for later reads. A
 * lock guards the buffer and its position together, as callbacks can come on another thread.
 */
#include "net/tcp/proxy_tcp_socket.h"

namespace ostrel::net {
namespace {

constexpr size_t kReadAhead = 64 * 1024;

}  // namespace

ProxyTcpSocket::ProxyTcpSocket(std::string_view host, int port)
    : mEndPoint{ResolveHost(host), port} {}

void ProxyTcpSocket::SetSendBufferSize(int size) {
  sendBufferSize_ = size;
  mSocket.SetSendBufferSize(size);
}

void ProxyTcpSocket::SetReceiveBufferSize(int size) {
  receiveBufferSize_ = size;
  mSocket.SetReceiveBufferSize(size);
}

int ProxyTcpSocket::GetAvailable() const {
  const size_t inSystem = mSocket.Available();
  const std::lock_guard lock(readAheadLock_);
  // With 100 bytes in the system and 300 read ahead, of which 120 are taken, 280 are available.
  return static_cast<int>(inSystem + readAhead_.size() - readAheadTaken_);
}

void ProxyTcpSocket::BeginConnect(std::function<void()> onSucceed, std::function<void()>) {
  BeginConnect(
      [onSucceed = std::move(onSucceed)](const AsyncResult& result) {
        if (!result.failure && onSucceed) onSucceed();
      },
      Value());
}

void ProxyTcpSocket::BeginConnect(AsyncCallback callback, const Value& state) {
  mSocket.Connect(mEndPoint.address, mEndPoint.port,
                  [callback = std::move(callback), state](const TcpSocket::Failure& failure) {
                    callback({.AsyncState = state, .failure = failure});
                  });
}

int ProxyTcpSocket::Receive(std::span<char> bytes) {
  const int count = TakeReadAhead(bytes);
  return count > 0 ? count : static_cast<int>(mSocket.ReceiveNow(bytes));
}

void ProxyTcpSocket::BeginReceive(std::span<char> buffer, int offset, int size, SocketFlags,
                                  AsyncCallback callback, const Value& state) {
  const std::span<char> into = Slice(buffer, offset, size);
  // The callback then runs before this call returns, so a caller must be ready for it.
  if (const int count = TakeReadAhead(into); count > 0 || into.empty()) {
    return callback({.AsyncState = state, .CompletedSynchronously = true, .size = count});
  }
  // The captured reference keeps this object alive until the read ends; `into` still points at the
  // caller's buffer.
  mSocket.Receive(kReadAhead, [self = shared_from_this(), into, callback = std::move(callback),
                               state](std::string_view bytes, const TcpSocket::Failure& failure) {
    self->StoreReadAhead(bytes);
    callback({.AsyncState = state, .size = self->TakeReadAhead(into), .failure = failure});
  });
}

int ProxyTcpSocket::EndReceive(const AsyncResult& result) {
  if (result.failure) Throw(ErrorKind::Network, *result.failure);
  return result.size;
}

void ProxyTcpSocket::StoreReadAhead(std::string_view bytes) {
  const std::lock_guard lock(readAheadLock_);
  // Replaces the old bytes, which loses nothing: a system read starts only once they have all been
  // taken.
  readAhead_ = bytes;
  readAheadTaken_ = 0;
}

int ProxyTcpSocket::TakeReadAhead(std::span<char> into) {
  const std::lock_guard lock(readAheadLock_);
  // The position never passes the end of the buffer; at the end, copy yields 0.
  const size_t count = readAhead_.copy(into.data(), into.size(), readAheadTaken_);
  readAheadTaken_ += count;
  return static_cast<int>(count);
}

}  // namespace ostrel::net
