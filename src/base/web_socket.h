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
///
/// While the messages that have arrived and are still to be handled exceed a Backlog's bounds,
/// nothing more is read, so that a peer that sends faster than they are handled is slowed by TCP.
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
  /// The bytes that the message handler keeps of what it has had, for later: they count to the
  /// backlog of the connection in progress, so that nothing more is read while they are many.
  void SetKeptBytes(size_t bytes);

 private:
  class Connection;
  template <class Stream>
  class ConnectionOver;

  std::string address_;
  ReadyState state_ = ReadyState::Closed;
  std::shared_ptr<Connection> connection_;
};

}  // namespace ostrel::base
