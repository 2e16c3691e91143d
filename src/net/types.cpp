#include "net/types.h"

#include "host/types.h"
#include "net/http/http_connect.h"
#include "net/http/http_connect_factory.h"
#include "net/mini_game/mini_client.h"
#include "net/mini_game/wx_module.h"
#include "net/tcp/erl_tcp_connect.h"
#include "net/tcp/tcp_connect_factory.h"
#include "reflect/registry.h"

namespace ostrel::net {

void RegisterTypes() {
  host::RegisterTypes();
  Register<IConnect, EventNumberUtils>();
  Register<INetProxy, TcpConnect, MessageConnect, ErlTcpConnect, NormalErlTcpConnect>();
  Register<TcpConnectFactory, ErlTcpConnectFactory, NormalErlTcpConnectFactory>();
  Register<HttpConnect, CodecHttpConnect, HttpConnectFactory, CodecHttpConnectFactory>();
  Register<OstrelWeixinConfigration, OstrelWXModule>();
  Register<MiniClient, MiniClient::Session, MiniClient::MiniClientFrameDriver>();
}

}  // namespace ostrel::net
