#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// The numeric text of the first address, v4 or v6, that the name resolves to; or a Network error.
std::string ResolveHost(std::string_view host);

/// A TCP client socket. Its handlers run on the one socket thread and must not block. Every member
/// may be called from any thread, a handler included.
class TcpSocket {
 public:
  /// The failure's message, or nothing on success.
  using Failure = std::optional<std::string>;

  TcpSocket();
  /// Closes it.
  ~TcpSocket();

  /// `address` is numeric. The handler runs exactly once, also when the socket is closed first.
  void Connect(std::string_view address, int port, std::function<void(const Failure&)> done);

  /// Delivers between 1 and `limit` bytes, or none when the peer has closed. One at a time; the
  /// bytes are good until the handler returns.
  void Receive(size_t limit, std::function<void(std::string_view bytes, const Failure&)> done);

  /// Blocks until all is written; a failure is a Network error.
  void Send(std::string_view bytes);

  /// Blocks until it has at least one byte; 0 means that the peer has closed. A failure is a
  /// Network error. Not for a handler.
  size_t ReceiveNow(std::span<char> into);
  /// How many bytes a receive would deliver without waiting.
  size_t Available() const;

  /// These take effect at the connect.
  void SetSendBufferSize(int bytes);
  void SetReceiveBufferSize(int bytes);
  bool IsConnected() const;

  /// Shuts the socket down without waiting for a handler; a pending one gets a failure.
  void Close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ostrel::base
