#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "net/bytes/byte_buffer.h"
#include "net/tcp/proxy_socket.h"

namespace ostrel::net {

class TcpConnect;

/// Serves one connect of a TcpConnect: it awaits the connection, then cuts what arrives into frames
/// of a 2-byte length and a body. The socket's callbacks own it, so a late one finds its buffers
/// alive and cannot feed the connection's next connect.
class FrameReceiver : public std::enable_shared_from_this<FrameReceiver> {
 public:
  static constexpr int kHeadLength = 2;

  FrameReceiver(Weak<TcpConnect> owner, std::shared_ptr<IProxySocket> socket);

  void BeginConnect();
  /// Once this has returned, no other thread touches the connection.
  void Stop();
  /// Reads on after a pause for a full queue, once the queue has room, on a worker. Main thread.
  void Resume();

 private:
  using Step = void (FrameReceiver::*)(TcpConnect&, const AsyncResult&);

  AsyncCallback CallbackTo(Step step);
  void ConnectCallBack(TcpConnect& connect, const AsyncResult& result);

  void ReadOn(TcpConnect& connect);
  void ReciveHead(TcpConnect& connect, int index, int length);
  void ReciveHeadCallBack(TcpConnect& connect, const AsyncResult& result);
  void BeginBody();
  void ReciveBody(TcpConnect& connect, int index, int length);
  void ReciveBodyCallBack(TcpConnect& connect, const AsyncResult& result);
  void EndBody(TcpConnect& connect);

  /// What has come; 0, with the connection marked closed, when the peer has closed.
  int EndReceive(TcpConnect& connect, const AsyncResult& result);
  void Warn(const TcpConnect& connect, const std::exception& error, const char* text) const;

  const Weak<TcpConnect> owner_;
  const std::shared_ptr<IProxySocket> socket_;

  std::recursive_mutex callbackLock_;  // a read may complete inside the callback that starts it
  std::atomic<bool> stopped_ = false;
  /// No read is outstanding, since the connection's queue was full: the server waits meanwhile.
  std::atomic<bool> paused_ = false;
  std::atomic<bool> resuming_ = false;  ///< a worker is to read on
  bool isLooping_ = false;
  bool wantsRead_ = false;

  std::array<char, kHeadLength> Head = {};
  int mRecivedHeadLength = 0;
  int BodyLength = 0;  ///< 0 while a head is being read
  std::optional<ByteBuffer> BodyBuffer;
};

}  // namespace ostrel::net
