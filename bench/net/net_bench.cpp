#define ZLIB_CONST
#include <arpa/inet.h>
#include <unistd.h>
#include <zlib.h>

#include <future>
#include <random>

#include "kit/figure.h"
#include "net/mini_game/proxy_web_socket.h"
#include "net/net_test.h"
#include "net/tcp/erl_tcp_connect.h"
#include "standin/game_server.h"

namespace ostrel::net {
namespace {

using kit::Hex;

/// Words in a random order, which compress about as well as messages do.
std::string Payload(size_t size) {
  const char* words[] = {"hero", "level", "gold", "item", "quest", "guild", "attack", "reward"};
  std::minstd_rand random;
  std::string bytes;
  while (bytes.size() < size) bytes += words[random() % 8] + std::to_string(random() % 1000);
  return bytes.substr(0, size);
}

std::string SmallFrames(int count) {
  const std::string frame = Hex("0017 04 6d6f7665 0001") + std::string(16, 'x');
  std::string frames;
  for (int i = 0; i < count; ++i) frames += frame;
  return frames;
}

void RunZlib(int (*step)(z_streamp, int), z_stream& stream, std::string_view from,
             std::string& to) {
  stream.next_in = reinterpret_cast<const Bytef*>(from.data());
  stream.avail_in = from.size();
  stream.next_out = reinterpret_cast<Bytef*>(to.data());
  stream.avail_out = to.size();
  ASSERT_EQ(step(&stream, Z_FINISH), Z_STREAM_END);
}

class Net : public NetTest {
 protected:
  /// A plain connection that hands all it has to a Lua function, which counts.
  Ref<TcpConnect> CountingConnect(int port) {
    SetGlobal("port", port);
    RunLua(R"(
      count = 0
      function onMessage(message) count = count + 1 end
      c = Host.NormalErlTcpConnectFactory.GetConnect("127.0.0.1", port)
      c.PingIntervalTime, c.BcSize = 0, -1
      c:AddEvent(E.CONNECT_DATA_BROADCAST, onMessage)
      c:BeginConnect())");
    return EvalLua("c").As<Ref<TcpConnect>>();
  }

  int Count() { return Lua()->Globals()->Get<int>("count"); }

  kit::TcpTestPeer peer;
};

TEST_F(Net, PackingAndUnpacking) {
  const auto connect = New<ErlTcpConnect>("", 0);
  connect->mBcSize = -1;
  connect->pingIntervalTime = 0;
  connect->Certify("seedseed");
  z_stream deflater = {}, inflater = {};
  deflateInit(&deflater, Z_DEFAULT_COMPRESSION);
  inflateInit(&inflater);
  for (const int kibibytes : {1, 60}) {
    const std::string payload = Payload(kibibytes * 1024);
    std::string packed(1 << 16, '\0'), unpacked(1 << 16, '\0');
    ByteBuffer body;
    bench::Compare(
        fmt::format("pack and unpack {} KiB with all flags / bare zlib", kibibytes), 1.2,
        [&] {
          body.Clear();
          body.WriteBytes(connect->Pack(payload, "move", 1, true, true, true).substr(2));
          connect->UnPack(body);
          connect->Update();
        },
        [&] {
          deflateReset(&deflater);
          RunZlib(deflate, deflater, payload, packed);
          inflateReset(&inflater);
          RunZlib(inflate, inflater, {packed.data(), deflater.total_out}, unpacked);
        });
  }
  deflateEnd(&deflater);
  inflateEnd(&inflater);
}

TEST_F(Net, SmallFramesToLua) {
  constexpr int kFrames = 20000;
  const std::string frames = SmallFrames(kFrames);
  peer.Listen();
  const Ref<TcpConnect> connect = CountingConnect(peer.Port());
  peer.Accept();
  peer.Write(Hex("0008 0000000000000000"));

  kit::TcpTestPeer barePeer;
  barePeer.Listen();
  const int bare = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = {AF_INET, htons(barePeer.Port()), {htonl(INADDR_LOOPBACK)}, {}};
  ASSERT_EQ(::connect(bare, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  barePeer.Accept();
  const auto onMessage = EvalLua("onMessage").As<Ref<LuaFunction>>();

  bench::Compare(
      "small frames to a Lua handler / a bare loop", 2,
      [&] {
        const auto writing = std::async(std::launch::async, [&] { peer.Write(frames); });
        for (const int goal = Count() + kFrames; Count() < goal;) connect->Update();
      },
      [&] {
        const auto writing = std::async(std::launch::async, [&] { barePeer.Write(frames); });
        char body[64];
        for (uint16_t i = 0, length = 0; i < kFrames; ++i) {
          recv(bare, &length, sizeof length, MSG_WAITALL);
          onMessage->Invoke(std::string_view(body, recv(bare, body, ntohs(length), MSG_WAITALL)));
        }
      },
      bench::Clock::Wall);
  close(bare);
}

TEST_F(Net, OneLargeWebSocketMessage) {
  const standin::GameServer server(standin::GameServer::Transport::WebSocket);
  std::shared_ptr<ProxyWebSocket> socket;
  TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
    return socket = std::make_shared<ProxyWebSocket>(host, port, false);
  };
  const Ref<TcpConnect> connect = CountingConnect(server.Port());
  RunLua("waitUntil(function() return c.IsCertify end) wait(1)");
  const auto receive = [&](const std::string& message) {
    socket->OnReceive(ProxyWebSocket::MessageKind::Binary, message);
    connect->Update();
  };
  const std::string large = SmallFrames(100000), small = SmallFrames(1000);
  receive(large);
  ASSERT_EQ(Count(), 100000);
  bench::Compare(
      "a WebSocket message of 100,000 frames / 100 of 1,000", 1.5, [&] { receive(large); },
      [&] {
        for (int i = 0; i < 100; ++i) receive(small);
      });
}

}  // namespace
}  // namespace ostrel::net
