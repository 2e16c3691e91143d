/*
 * Runs the same Lua client script over TCP and then over WebSocket, against in-process servers
 * whose ports it gets as globals, and checks the events and echoes it hears.
 */
#include "standin/game_server.h"

#include "net/net_test.h"

namespace ostrel::standin {
namespace {

class StandInGameServer : public net::NetTest {
 protected:
  StandInGameServer() {
    records = R"({"type": "OstrelWeixinConfigration", "name": "ostrel_wx", "IsWebSocket": true})";
  }
};

TEST_F(StandInGameServer, CertifiesAnswersHeartbeatsAndEchoes) {
  for (const auto transport : {GameServer::Transport::Tcp, GameServer::Transport::WebSocket}) {
    // The Tcp round comes first and so runs without this module initialized.
    if (transport == GameServer::Transport::WebSocket) RunLua("Host.OstrelWXModule.Initialize()");
    const GameServer flagged(transport), plain(transport, GameServer::Bodies::Plain);
    SetGlobal("flagged", flagged.Port());
    SetGlobal("plain", plain.Port());
    // The long body is 12 * 20000 = 240000 bytes. An echo reads name:number:body, so the nil body
    // comes back as "c:3:" with nothing behind it.
    RunLua(R"(
      local c = watch(Host.ErlTcpConnectFactory.GetConnect("127.0.0.1", flagged))
      c:BeginConnect()
      expect "OK CERTIFY_OK PING_SEND PING_BROADCAST"
      local long = ("compressible"):rep(20000)
      c:Send(long, "a", 1)
      c:Send("bare", "b", 2, false, false, false)
      c:Send(nil, "c", 3)
      expect("a:1:" .. long .. " b:2:bare c:3:")

      c = watch(Host.NormalErlTcpConnectFactory.GetConnect("127.0.0.1", plain))
      c.PingIntervalTime = 0
      c:BeginConnect()
      expect "OK CERTIFY_OK"
      c:Send("\255\255", "a", 1)
      expect "a:1:\255\255")");
  }
}

}  // namespace
}  // namespace ostrel::standin
