#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// A WebSocket client for ws and wss addresses; certificates and host names are verified.
///
/// It belongs to the main thread, where its events arrive through MainThread and its state changes.
/// A handler may destroy it. Once closed it can connect again.
class WebSocketClient {
 public:
  enum class ReadyState { Connecting, Open, Closing, Closed };
  enum class MessageKind { Text, Binary };

  explicit WebSocketClient(std::string address);
  /// Closes it, after what has been sent. No further event is raised.
  ~WebSocketClient();

  std::function<void()> onOpen;
  /// Ends every connect, also one that failed.
  std::function<void()> onClose;
  std::function<void(const std::string& message)> onError;
  /// Gets whole messages.
  std::function<void(MessageKind kind, const std::string& bytes)> onMessage;

  const std::string& GetAddress() const { return address_; }
  ReadyState GetReadyState() const { return state_; }

  /// Does nothing unless closed. An address of another kind is an Argument error.
  void ConnectAsync();
  void CloseAsync();
  /// Queues one message; an InvalidOperation error unless open.
  void Send(MessageKind kind, std::string_view bytes);

 private:
  class Connection;
  template <class Stream>
  class ConnectionOver;

  std::string address_;
  ReadyState state_ = ReadyState::Closed;
  std::shared_ptr<Connection> connection_;
};

}  // namespace ostrel::base
