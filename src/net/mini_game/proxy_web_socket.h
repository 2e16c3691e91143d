#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "base/web_socket.h"
#include "core/log/log.h"
#include "net/bytes/byte_buffer.h"
#include "net/tcp/proxy_socket.h"

namespace ostrel::net {

/// "ws://host:port" or "wss://host:port".
std::string WebSocketAddress(std::string_view host, int port, bool ssl);

/// A TcpConnect's byte stream over a WebSocket; make it with std::make_shared. Each Send is one
/// binary message, and the binary messages that arrive form the stream. The text
/// "send_pk?=8&R=5&S=6" stands for a certify frame with those seeds.
///
/// The messages arrive on the main thread, and everything but the reads belongs to it. A read gets
/// exactly what it asks for, so a connection never sees an error or the peer's close, and it is
/// served on a worker, never on the main thread, nor inside the call that asks for it: the
/// connection cuts, decodes and inflates its messages there, as it does on a TCP socket's thread.
/// The unread bytes count to the client's backlog, so that a connection that has stopped reading
/// for its own full queue holds the server back.
class ProxyWebSocket final : public IProxySocket,
                             public std::enable_shared_from_this<ProxyWebSocket> {
 public:
  using MessageKind = WebSocketClient::MessageKind;

  static constexpr int RECEIVE_BUFFER_SIZE = 20480;
  static constexpr int ZERO_OFFSET_SIZE = 4096;
  static inline Log::LogLevel LOG_LEVEL = Log::LogLevel::Info;
  static inline bool SSL = true;

  ProxyWebSocket(std::string_view host, int port, bool ssl = SSL);

  /// The URL.
  std::string GetAddress() const override { return address_; }
  int GetPort() const override { return Port; }
  int GetSendBufferSize() const override { return SendBufferSize; }
  void SetSendBufferSize(int size) override { SendBufferSize = size; }
  int GetReceiveBufferSize() const override { return mReceiveBufferSize; }
  /// Sets how many read bytes may stay in the buffer before it is compacted.
  void SetReceiveBufferSize(int size) override;
  /// Off the main thread, as it was at the last step of the main thread.
  bool GetConnected() const override;
  int GetAvailable() const override;

  void BeginConnect(std::function<void()> onOpen, std::function<void()> onError) override;
  /// A failure is only logged, and the callback not called.
  void BeginConnect(AsyncCallback callback, const Value& state) override;

  void Send(std::string_view data) override;
  void Send(std::string_view data, int offset, int len, SocketFlags flags) override;
  void SendText(std::string_view text);

  using IProxySocket::Receive;
  /// An error unless that many bytes are available. Any thread.
  int Receive(std::span<char> bytes) override;
  /// Any thread.
  void BeginReceive(std::span<char> buffer, int offset, int size, SocketFlags flags,
                    AsyncCallback callback, const Value& state) override;
  int EndReceive(const AsyncResult& result) override;
  /// Tells the client what is left unread.
  void Update() override;
  void Close() override;

  /// Takes a message of the WebSocket.
  void OnReceive(MessageKind kind, std::string_view bytes);

 private:
  struct ReceiveAsyncResult {
    std::span<char> buffer;
    int offset;
    int size;
    AsyncCallback mCallback;
    Value AsyncState;

    bool CheckComplete(int available) const { return size <= available; }
  };

  WebSocketClient& Client();
  void Connect(std::function<void()> onOpen, std::function<void(const std::string&)> onError);
  void OnBinary(std::string_view bytes);
  void OnText(std::string_view text);
  void ZeroOffset();
  /// Tells the client how many unread bytes wait, and notes its state. Main thread.
  void CountUnread();
  /// Starts a worker on the pending read once its bytes are there and none serves it.
  void ServeReads();
  /// The worker: serves reads while their bytes are there.
  void Serve();

  const std::string address_;
  std::optional<WebSocketClient> mSocket;
  const int Port;
  int SendBufferSize = 0;
  std::atomic<bool> connected_ = false;

  mutable std::mutex lock_;  // guards what follows
  ByteBuffer mReceiveBuffer;
  int mZeroOffsetSize = RECEIVE_BUFFER_SIZE / 2;
  int mReceiveBufferSize = RECEIVE_BUFFER_SIZE;
  std::optional<ReceiveAsyncResult> mReceiveAsyncResultInfo;
  int lastReadOffset_ = 0;
  bool serving_ = false;  ///< a worker serves the reads
  bool closed_ = false;
};

}  // namespace ostrel::net
