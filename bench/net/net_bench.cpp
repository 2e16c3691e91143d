#define ZLIB_CONST
#include <arpa/inet.h>
#include <unistd.h>
#include <zlib.h>

#include <future>
#include <random>
#include <thread>

#include "base/clock.h"
#include "base/deflate.h"
#include "kit/figure.h"
#include "kit/memory.h"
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

// The connection hands frames over one at a time, each under the lock that its receiving thread
// takes for every frame it adds, since a handler may close and connect again between two. This
// loop updates at every turn, so the figure also shows how the two threads share that lock.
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

// The connection's backlog lets about 10,000 frames through each update, so that the large message
// takes ten or so, and the bench steps updates until every frame has come.
TEST_F(Net, OneLargeWebSocketMessage) {
  const standin::GameServer server(standin::GameServer::Transport::WebSocket);
  std::shared_ptr<ProxyWebSocket> socket;
  TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
    return socket = std::make_shared<ProxyWebSocket>(host, port, false);
  };
  const Ref<TcpConnect> connect = CountingConnect(server.Port());
  RunLua("waitUntil(function() return c.IsCertify end) wait(1)");
  const auto receive = [&](const std::string& message, int frames) {
    const int goal = Count() + frames;
    socket->OnReceive(ProxyWebSocket::MessageKind::Binary, message);
    for (const double end = MonotonicSeconds() + 60; Count() < goal;) {
      ASSERT_LT(MonotonicSeconds(), end) << Count() << " of " << goal;
      connect->Update();
    }
  };
  const std::string large = SmallFrames(100000), small = SmallFrames(1000);
  receive(large, 100000);
  ASSERT_EQ(Count(), 100000);
  bench::Compare(
      "a WebSocket message of 100,000 frames / 100 of 1,000", 1.5, [&] { receive(large, 100000); },
      [&] {
        for (int i = 0; i < 100; ++i) receive(small, 1000);
      },
      bench::Clock::Wall);
  TcpConnect::SOCKET_CREATOR() = nullptr;
}

/// One frame of a flagged message "a" numbered `number`, whose compressed payload of zeros
/// inflates to `inflated` bytes.
std::string InflatingFrame(size_t inflated, int number) {
  const std::string compressed = Deflater().Compress(std::string(inflated, '\0'));
  const std::string body = Hex("01 61") + static_cast<char>(number >> 8) +
                           static_cast<char>(number) + Hex("02") + compressed;
  return std::string{static_cast<char>(body.size() >> 8), static_cast<char>(body.size())} + body;
}

struct Hitches {
  double longestFrame = 0;
  int64_t messages = 0;
  int64_t memory = 0;
};

class Inflating : public Net {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  /// Steps frames of at least kFrame for `seconds`, or until `count` messages have come, and calls
  /// `feed` before each.
  Hitches Watch(double seconds, int64_t count, const std::function<void()>& feed = {}) {
    Hitches hitches;
    const int64_t start = kit::AllocatedBytes();
    const double begin = MonotonicSeconds();
    while (MonotonicSeconds() - begin < seconds && Count() < count) {
      if (feed) feed();
      const double before = MonotonicSeconds();
      Step(1);
      const double frame = MonotonicSeconds() - before;
      hitches.longestFrame = std::max(hitches.longestFrame, frame);
      // Paced as a game's frames are, so that idle frames neither pile up garbage nor count.
      if (frame < kFrame)
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrame - frame));
      hitches.memory = std::max(hitches.memory, kit::AllocatedBytes() - start);
    }
    hitches.messages = Count();
    return hitches;
  }

  /// The longest frame in milliseconds and the memory held in MiB, each with its bar. The memory
  /// is what the bounds allow: 4 MiB of messages waiting, one more beyond them, one being inflated
  /// and what Lua has not collected yet.
  static void Report(std::string_view what, const Hitches& hitches, double frameBar) {
    bench::Report(fmt::format("the longest frame, in ms, while {}", what),
                  hitches.longestFrame * 1000, frameBar);
    bench::Report("the memory held meanwhile, in MiB",
                  static_cast<double>(hitches.memory) / (1 << 20), 32);
  }

  Ref<TcpConnect> FlaggedConnect(int port) {
    SetGlobal("port", port);
    RunLua(R"(
      count = 0
      c = Host.ErlTcpConnectFactory.GetConnect("127.0.0.1", port)
      c.PingIntervalTime = 0
      c:AddEvent(E.CONNECT_DATA_BROADCAST, function(message) count = count + 1 end)
      c:BeginConnect())");
    return EvalLua("c").As<Ref<TcpConnect>>();
  }

  Hitches OverTcp(size_t inflated, int64_t count, double seconds) {
    peer.Listen();
    FlaggedConnect(peer.Port());
    peer.Accept();
    peer.Write(Hex("0008 0000000000000000"));
    RunLua("waitUntil(function() return c.IsCertify end)");
    const std::string frame = InflatingFrame(inflated, 0);
    std::thread server([&] { peer.Flood([&](size_t) { return frame; }, count); });
    const Hitches hitches = Watch(seconds, count);
    RunLua("Host.TcpConnectFactory.Close(c)");
    server.join();
    return hitches;
  }

  /// The `count` messages come as the client would take them: while fewer than its backlog's bytes
  /// wait.
  Hitches OverWebSocket(size_t inflated, int64_t count, double seconds) {
    const standin::GameServer server(standin::GameServer::Transport::WebSocket);
    std::shared_ptr<ProxyWebSocket> socket;
    TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
      return socket = std::make_shared<ProxyWebSocket>(host, port, false);
    };
    FlaggedConnect(server.Port());
    RunLua("waitUntil(function() return c.IsCertify end) wait(1)");
    const std::string frame = InflatingFrame(inflated, 0);
    int64_t sent = 0;
    const Hitches hitches = Watch(seconds, count, [&] {
      if (sent < count && socket->GetAvailable() + frame.size() <= Backlog::kMaxBytes) {
        socket->OnReceive(ProxyWebSocket::MessageKind::Binary, frame);
        ++sent;
      }
    });
    RunLua("Host.TcpConnectFactory.Close(c)");
    TcpConnect::SOCKET_CREATOR() = nullptr;
    return hitches;
  }
};

// 65 KB frames that inflate to tens of MiB each come as fast as the client takes them: beyond the
// bound the first one fails, and the frames go on. Messages within the bound come a few a frame,
// and the main thread only hands them over.
TEST_F(Inflating, FramesStayShort) {
  constexpr size_t kLarge = 63 << 20, kBound = (4 << 20) - (64 << 10);
  for (const bool webSocket : {false, true}) {
    const auto receive = [&](size_t inflated, int64_t count, double seconds) {
      return webSocket ? OverWebSocket(inflated, count, seconds)
                       : OverTcp(inflated, count, seconds);
    };
    const char* transport = webSocket ? "WebSocket" : "TCP";
    const Hitches large = receive(kLarge, 40, 1);
    EXPECT_EQ(large.messages, 0);
    Report(fmt::format("65 KB frames that inflate to 63 MiB arrive over {}", transport), large, 50);
    const Hitches bound = receive(kBound, 200, 30);
    EXPECT_EQ(bound.messages, 200);
    Report(fmt::format("200 messages that inflate to 4 MiB arrive over {}", transport), bound, 50);
  }
}

}  // namespace
}  // namespace ostrel::net
