#pragma once

#include <string>

#include "reflect/object.h"

// The three factories share one list of connections, and find the last one with an address and a
// port. A connection that has connected goes by its socket's address, no longer by its host name.
namespace ostrel::net {

class ErlTcpConnect;
class NormalErlTcpConnect;
class TcpConnect;

class TcpConnectFactory {
  OSTREL_STATIC_CLASS(TcpConnectFactory, "")

 public:
  /// The match, of whatever kind, or else a new plain TcpConnect.
  static Ref<TcpConnect> GetConnect(const std::string& address, int port);
  /// Takes it off the list, and closes it.
  static void Close(TcpConnect& connect);
  static void CloseAll();
};

class ErlTcpConnectFactory {
  OSTREL_STATIC_CLASS(ErlTcpConnectFactory, "")

 public:
  /// A new one unless the match is of this kind.
  static Ref<ErlTcpConnect> GetConnect(const std::string& address, int port);
};

class NormalErlTcpConnectFactory {
  OSTREL_STATIC_CLASS(NormalErlTcpConnectFactory, "")

 public:
  /// A new one unless the match is of this kind.
  static Ref<NormalErlTcpConnect> GetConnect(const std::string& address, int port);
};

}  // namespace ostrel::net
