#pragma once

#include <mutex>

#include "base/tcp_socket.h"
#include "net/tcp/proxy_socket.h"

namespace ostrel::net {

/// A plain TCP socket to the first address of a host; make it with std::make_shared. It reads
/// ahead, so that a burst of small frames costs one system call and not two for each frame.
class ProxyTcpSocket final : public IProxySocket,
                             public std::enable_shared_from_this<ProxyTcpSocket> {
 public:
  /// Resolves the host at once.
  ProxyTcpSocket(std::string_view host, int port);

  /// The numeric address.
  std::string GetAddress() const override { return mEndPoint.address; }
  int GetPort() const override { return mEndPoint.port; }
  int GetSendBufferSize() const override { return sendBufferSize_; }
  void SetSendBufferSize(int size) override;
  int GetReceiveBufferSize() const override { return receiveBufferSize_; }
  void SetReceiveBufferSize(int size) override;
  bool GetConnected() const override { return mSocket.IsConnected(); }
  int GetAvailable() const override;

  /// Never calls `onFail`.
  void BeginConnect(std::function<void()> onSucceed, std::function<void()> onFail) override;
  void BeginConnect(AsyncCallback callback, const Value& state) override;

  using IProxySocket::Receive;
  using IProxySocket::Send;
  void Send(std::string_view data) override { mSocket.Send(data); }
  int Receive(std::span<char> bytes) override;
  void BeginReceive(std::span<char> buffer, int offset, int size, SocketFlags flags,
                    AsyncCallback callback, const Value& state) override;
  int EndReceive(const AsyncResult& result) override;

  void Close() override { mSocket.Close(); }

 private:
  struct EndPoint {
    std::string address;
    int port;
  };

  void StoreReadAhead(std::string_view bytes);
  int TakeReadAhead(std::span<char> into);

  const EndPoint mEndPoint;
  TcpSocket mSocket;
  // 0 leaves the size to the system.
  int sendBufferSize_ = 0;
  int receiveBufferSize_ = 0;

  mutable std::mutex readAheadLock_;
  std::string readAhead_;
  size_t readAheadTaken_ = 0;
};

}  // namespace ostrel::net
