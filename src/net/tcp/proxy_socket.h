#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"
#include "net/bytes/bytes_utils.h"
#include "reflect/value.h"

namespace ostrel::net {

enum class SocketFlags { None };
enum class SocketShutdown { Receive, Send, Both };

/// The outcome of an asynchronous socket operation, good while its callback runs.
struct AsyncResult {
  Value AsyncState = {};
  bool CompletedSynchronously = false;
  bool IsCompleted = true;
  int size = 0;
  OptionalText failure = {};
};

using AsyncCallback = std::function<void(const AsyncResult&)>;

/// The byte stream under a TcpConnect. A callback may come on another thread, on the main thread,
/// or before the call that asked for it returns.
class IProxySocket {
 public:
  virtual ~IProxySocket() = default;

  virtual std::string GetAddress() const = 0;
  virtual int GetPort() const = 0;
  virtual int GetSendBufferSize() const = 0;
  virtual void SetSendBufferSize(int size) = 0;
  virtual int GetReceiveBufferSize() const = 0;
  virtual void SetReceiveBufferSize(int size) = 0;
  virtual bool GetConnected() const = 0;
  /// The bytes that are ready to be read.
  virtual int GetAvailable() const = 0;

  virtual void BeginConnect(std::function<void()> onSucceed, std::function<void()> onFail) = 0;
  /// The callback learns the outcome from GetConnected.
  virtual void BeginConnect(AsyncCallback callback, const Value& state) = 0;

  virtual void Send(std::string_view data) = 0;
  virtual void Send(std::string_view data, int offset, int len, SocketFlags = SocketFlags::None) {
    Send(Slice(data, offset, len));
  }

  /// Returns how many bytes it has read.
  virtual int Receive(std::span<char> bytes) = 0;
  int Receive(std::span<char> bytes, int offset, int len, SocketFlags = SocketFlags::None) {
    return Receive(Slice(bytes, offset, len));
  }

  /// One at a time. The callback must keep the buffer alive.
  virtual void BeginReceive(std::span<char> buffer, int offset, int size, SocketFlags flags,
                            AsyncCallback callback, const Value& state) = 0;
  /// How many bytes have come; 0 means that the peer has closed. Raises the read's failure.
  virtual int EndReceive(const AsyncResult& result) = 0;

  /// Once a frame, on the main thread.
  virtual void Update() {}
  virtual void Shutdown(SocketShutdown /*how*/) {}
  virtual void Close() = 0;
};

using ProxySocketCreator =
    std::function<std::shared_ptr<IProxySocket>(const std::string& host, int port)>;

}  // namespace ostrel::net
