#include "net/tcp/tcp_connect_factory.h"

#include "net/connect_list.h"
#include "net/tcp/erl_tcp_connect.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

using List = ConnectList<TcpConnect>;

template <class Kind>
Ref<Kind> GetConnectOfKind(const std::string& address, int port) {
  const auto matches = [&](const Ref<TcpConnect>& connect) {
    return connect->GetAddress() == address && connect->GetPort() == port;
  };
  return List::Get().GetOrAdd<Kind>(matches, address, port);
}

}  // namespace

Ref<TcpConnect> TcpConnectFactory::GetConnect(const std::string& address, int port) {
  return GetConnectOfKind<TcpConnect>(address, port);
}

void TcpConnectFactory::Close(TcpConnect& connect) { List::Get().Close(&connect); }
void TcpConnectFactory::CloseAll() { List::Get().CloseAll(); }

void TcpConnectFactory::Describe(TypeBuilder<TcpConnectFactory>& type) {
  type.StaticMethod("GetConnect", &GetConnect)
      .StaticMethod("Close", &Close)
      .StaticMethod("CloseAll", &CloseAll);
}

Ref<ErlTcpConnect> ErlTcpConnectFactory::GetConnect(const std::string& address, int port) {
  return GetConnectOfKind<ErlTcpConnect>(address, port);
}

void ErlTcpConnectFactory::Describe(TypeBuilder<ErlTcpConnectFactory>& type) {
  type.StaticMethod("GetConnect", &GetConnect);
}

Ref<NormalErlTcpConnect> NormalErlTcpConnectFactory::GetConnect(const std::string& address,
                                                                int port) {
  return GetConnectOfKind<NormalErlTcpConnect>(address, port);
}

void NormalErlTcpConnectFactory::Describe(TypeBuilder<NormalErlTcpConnectFactory>& type) {
  type.StaticMethod("GetConnect", &GetConnect);
}

}  // namespace ostrel::net
