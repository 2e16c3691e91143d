#pragma once

#include "base/cancellation.h"

namespace ostrel::standin {

/// A game server on loopback. It certifies each client with fresh seeds and echoes every message,
/// which answers the heartbeat too. It scrambles with this process's mask and addends.
class GameServer {
 public:
  enum class Transport { Tcp, WebSocket };
  /// The bodies of an ErlTcpConnect, or those of a NormalErlTcpConnect.
  enum class Bodies { Flagged, Plain };

  /// Port 0 takes a free one. One that cannot be had is a Network error.
  explicit GameServer(Transport transport = Transport::Tcp, Bodies bodies = Bodies::Flagged,
                      int port = 0);
  GameServer(const GameServer&) = delete;
  /// Ends every connection.
  ~GameServer() { stop_.Cancel(); }

  int Port() const { return port_; }

 private:
  Cancellation stop_;
  int port_;
};

}  // namespace ostrel::standin
