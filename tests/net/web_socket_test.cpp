/*
 * Runs the game's connections and the debug client over WebSockets, mostly against a Python server
 * in a child process that greets with a certify text and echoes what it gets. Some tests keep hold
 * of the socket that SOCKET_CREATOR makes and feed it through OnReceive, which lets them choose
 * just how the bytes are cut into messages; others use a socket with no server at all. The socket
 * turns messages into a stream of bytes, from which the connection reads the same frames as over
 * TCP.
 */
#include "base/workers.h"
#include "net/mini_game/proxy_web_socket.h"
#include "net/tcp/erl_tcp_connect.h"
#include "net/tcp/tcp_connect.h"
#include "net_test.h"

namespace ostrel::net {
namespace {

using kit::Hex;
using MessageKind = WebSocketClient::MessageKind;

constexpr const char* kPeer = "web_socket_peer.py";

class WebSocket : public NetTest {
 protected:
  // Set in the constructor because NetTest::SetUp launches with these records, and SetUp runs only
  // after the fixture has been constructed.
  WebSocket() {
    records = R"({"type": "OstrelWeixinConfigration", "name": "ostrel_wx", "IsWebSocket": true})";
  }
};

TEST_F(WebSocket, CarriesAConnectionWhileTheModuleIsOn) {
  StartPeer(kPeer);
  RunLua(R"(
    Host.OstrelWXModule.Initialize()
    local c = Host.NormalErlTcpConnectFactory.GetConnect("127.0.0.1", port)
    c.PingIntervalTime = 0
    for _ = 1, 2 do
      watch(c):BeginConnect()
      assertEqual(c.Address, "ws://127.0.0.1:" .. port)
      expect "OK CERTIFY_OK"
      c:Send("one", "a", 1)
      c:Send(("x"):rep(60000), "b", 2)
      expect("a:1:one b:2:" .. ("x"):rep(60000))
      c:Close()
      expect "CLOSE"
    end
    Host.OstrelWXModule.Release()
    c:BeginConnect()
    assertEqual(c.Address, "127.0.0.1"))");
}

TEST_F(WebSocket, VerifiesTheCertificateAndTheHostName) {
  const std::string trusted = NewCertificate("trusted");
  // OpenSSL takes its trusted certificates from the file that this variable names. The certificate
  // is self-signed, so trusting it is enough to verify a server that presents it.
  setenv("SSL_CERT_FILE", trusted.c_str(), 1);
  const auto opens = [&](const char* host) {
    // The port is asked for on each call, since every StartPeer leaves a new one.
    WebSocketClient client(WebSocketAddress(host, EvalLua("port").As<int>(), true));
    bool greeted = false, failed = false;
    // The greeting counts as success, since it can only come once the handshake is through. Both
    // callbacks are set before the connect starts, so that neither outcome is missed.
    client.onMessage = [&](auto, auto&) { greeted = true; };
    client.onError = [&](auto&) { failed = true; };
    client.ConnectAsync();
    EXPECT_TRUE(StepUntil([&] { return greeted || failed; }));
    return greeted;
  };
  StartPeer(kPeer, {trusted});
  EXPECT_TRUE(opens("localhost"));
  // The same server and the same trusted file, but the certificate is made out to "localhost", so
  // the address does not match it.
  EXPECT_FALSE(opens("127.0.0.1"));
  StartPeer(kPeer, {NewCertificate("stranger")});
  // The reverse: the name matches, but the certificate is not in the trusted file.
  EXPECT_FALSE(opens("localhost"));
}

TEST_F(WebSocket, OnlyAWholeCertifyTextReplacesTheBuffer) {
  ProxyWebSocket socket("h", 9, false);
  socket.OnReceive(MessageKind::Binary, "old");
  // In turn: empty, no certify at all, S missing, a stray field, S not a number, and S = 2^32, one
  // more than 32 bits can hold. The three bytes of "old" must stay each time.
  for (const char* ignored : {"", "hello", "send_pk?=8&R=5", "send_pk?=8&R=5&S=6&x",
                              "send_pk?=8&R=5&S=six", "send_pk?=8&R=5&S=4294967296"}) {
    socket.OnReceive(MessageKind::Text, ignored);
    EXPECT_EQ(socket.GetAvailable(), 3) << ignored;
  }
  // Spaces and the order of the fields do not matter: R still comes first in the buffer, as
  // 00000005, and S = -1 after it, as ffffffff. "old" is gone.
  socket.OnReceive(MessageKind::Text, "send_pk?=9& S = -1&R=5");
  std::string bytes(11, '.');
  // Eleven bytes are wanted and ten are there. The call throws without taking any, so the next
  // read still gets all ten, and the last byte keeps its '.', 2e.
  EXPECT_THROW(socket.Receive(bytes), Error);
  socket.Receive(bytes, 0, 10);
  EXPECT_EQ(bytes, Hex("0009 00000005 ffffffff 2e"));
}

TEST_F(WebSocket, ABurstTakesNoStackAndLeavesHalfAFrameWaiting) {
  StartPeer(kPeer);
  std::shared_ptr<ProxyWebSocket> socket;
  TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
    // The test shares the socket with the connection, so that it can put messages in as if the
    // server had sent them.
    return socket = std::make_shared<ProxyWebSocket>(host, port, false);
  };
  RunLua(R"(
    c = watch(Host.NormalErlTcpConnectFactory.GetConnect("127.0.0.1", port))
    c.PingIntervalTime, c.BcSize = 0, -1
    c:BeginConnect()
    expect "OK CERTIFY_OK")");
  std::string burst;
  // Five bytes a frame, so 100000 bytes make 20000 frames. If each read that finds its bytes
  // waiting called the next from within itself, the calls would nest thousands deep.
  for (const std::string frame = Hex("0003 00 0001"); burst.size() < 100000;) burst += frame;
  socket->OnReceive(MessageKind::Binary, burst + Hex("0005 01 61"));
  // The queue takes 10000 and one before the reading waits; the rest follow later hand-overs.
  RunLua("waitUntil(function() return #seen >= 20000 end) assertEqual(#seen, 20000) seen = {}");
  // The frame cut short above promised five bytes and brought 01 61. These three complete it with
  // the number 2 and "!".
  socket->OnReceive(MessageKind::Binary, Hex("0002 21"));
  RunLua("expect 'a:2:!'");
}

// Reads are served on a worker, where the connection decodes and inflates, and never inside the
// call that asks for them. The bound on a message's inflated size holds here too.
TEST_F(WebSocket, ReadsAreServedOffTheMainThread) {
  {
    const auto socket = std::make_shared<ProxyWebSocket>("h", 9, false);
    std::atomic<int> served = 0;
    std::atomic<bool> onMain = false;
    std::string bytes(3, '.');
    // The bytes are there before the read is asked for, which is when serving it on the spot would
    // be easiest.
    socket->OnReceive(MessageKind::Binary, "abc");
    socket->BeginReceive(
        bytes, 0, 3, SocketFlags::None,
        [&](const AsyncResult& result) {
          // Stored before `served` is raised, because the main thread looks at it as soon as the
          // count is 3.
          onMain = MainThread::IsCurrent();
          served += result.size;
        },
        Value());
    EXPECT_TRUE(StepUntil([&] { return served == 3; }));
    EXPECT_FALSE(onMain);
    EXPECT_EQ(bytes, "abc");
  }

  StartPeer(kPeer);
  std::shared_ptr<ProxyWebSocket> socket;
  TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
    return socket = std::make_shared<ProxyWebSocket>(host, port, false);
  };
  // The bound is atomic, as workers read it while they inflate. The old value is kept and put back
  // at the end.
  const int64_t bound = ErlTcpConnect::MAX_INFLATED_SIZE.exchange(1000);
  RunLua(R"(
    c = watch(Host.ErlTcpConnectFactory.GetConnect("127.0.0.1", port))
    c.PingIntervalTime = 0
    c:BeginConnect()
    expect "OK CERTIFY_OK")");
  const std::string x(1000, 'x');
  // All four frames come in a single message. The first two inflate to exactly the bound, the
  // third to one byte more, and "late" must not be read though it is already in the buffer.
  socket->OnReceive(MessageKind::Binary, CompressedFrame(x, 1) + CompressedFrame(x, 2) +
                                             CompressedFrame(x + "x", 3) +
                                             CompressedFrame("late", 4));
  AwaitWarning("接收报文正文回调报错");
  RunLua(fmt::format("expect 'a:1:{0} a:2:{0}'; wait(3); assertEqual(#seen, 0)", x));
  ErlTcpConnect::MAX_INFLATED_SIZE = bound;
}

// A read whose callback has thrown leaves the reads to the next worker.
TEST_F(WebSocket, AReadAfterACallbackThatThrewIsServed) {
  const auto socket = std::make_shared<ProxyWebSocket>("h", 9, false);
  std::string bytes(2, '.');
  std::atomic<int> calls = 0;
  socket->OnReceive(MessageKind::Binary, "abc");
  socket->BeginReceive(
      bytes, 0, 1, SocketFlags::None,
      [&](const AsyncResult&) {
        // Counted before the throw, so that the test can tell that the first callback has run.
        ++calls;
        Throw(ErrorKind::InvalidOperation, "a failing read callback");
      },
      Value());
  ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
  socket->BeginReceive(
      bytes, 0, 2, SocketFlags::None, [&](const AsyncResult&) { ++calls; }, Value());
  // The connection steps its socket every frame.
  EXPECT_TRUE(StepUntil([&] {
    // No connection owns this socket, so the test steps it itself.
    socket->Update();
    return calls == 2;
  }));
  // The second read also starts at offset 0 and writes over the "a" of the first, so nothing was
  // lost or read twice.
  EXPECT_EQ(bytes, "bc");
  // The worker that served the first read logs its error after it has let the next one be served.
  EXPECT_TRUE(StepUntil([&] { return Contains(ConsoleText(), "a failing read callback"); }));
  ExpectError("a failing read callback");
}

// Each message of the flooding server is one frame. How far the peer runs ahead of the frames
// depends on the machine's load, so that how many come short of 10 is not checked here: the TCP
// flood checks the same queue's hand-over with a peer that always outruns it.
TEST_F(WebSocket, HoldsAFloodingServerBackAndLosesNothing) {
  StartPeer(kPeer);
  std::shared_ptr<ProxyWebSocket> socket;
  TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
    return socket = std::make_shared<ProxyWebSocket>(host, port, false);
  };
  const auto receive = [&](size_t payload, size_t count, int bcSize) {
    SetGlobal("bcSize", bcSize);
    // The flood is asked for over the socket, so the connection has to be certified first. That
    // wait also makes sure that `socket` is the one of this round.
    RunLua(R"(
      c = Host.NormalErlTcpConnectFactory.GetConnect("127.0.0.1", port)
      c.PingIntervalTime, c.BcSize = 0, bcSize
      local certified = false
      c:AddEventSingle(E.CONNECT_CERTIFY_OK, function() certified = true end)
      c:AddEvent(E.CONNECT_DATA_BROADCAST, function(message) countFlood(message[2]) end)
      c:BeginConnect()
      waitUntil(function() return certified end))");
    // Has to come before the request, as it resets the counters and takes the base for the memory.
    // No thread is needed for the server, which is a process of its own.
    CountFlood(bcSize);
    socket->SendText(fmt::format("flood {} {}", count, payload));
    const Flood flood = AwaitFlood(count);
    RunLua("Host.TcpConnectFactory.Close(c)");
    return flood;
  };
  ExpectFloodsHeldBack(receive, std::nullopt);
}

// The debug client hands every message over in the frame that it comes, however many. A script
// that takes its time over each one is outrun by a flooding server, which is held back even so.
TEST_F(WebSocket, TheDebugClientHoldsAFloodingServerBack) {
  StartPeer(kPeer);
  // A bound of 2^30 a frame is never reached, so that only the order and the number of messages
  // are checked.
  CountFlood(1 << 30);
  // The handler gets whole frames. Lua counts from 1, so bytes 5 and 6 are the number behind the
  // length and the one-letter name. The sum is there to take time, with some 3,750 steps a
  // message.
  RunLua(R"(
    Mini = Host.MiniClient
    Mini.session, Mini.serverPort, sum = nil, port, 0
    Mini.onReceiveBinary = function(bytes)
      for i = 1, #bytes, 16 do sum = sum + bytes:byte(i) end
      countFlood(bytes:byte(5) * 256 + bytes:byte(6))
    end
    Mini.Send("flood 3000 60000"))");
  const Flood flood = AwaitFlood(3000);
  RunLua("Mini.session, Mini.onReceiveBinary = nil, nil");
  EXPECT_EQ(flood.fault, "");
  EXPECT_EQ(flood.received, 3000);
  // The payloads alone come to 3000 * 60000 = 180 MB, so staying under 16 MB shows that they were
  // not piled up.
  EXPECT_LT(flood.memory, 16 << 20);
}

TEST_F(WebSocket, TheDebugClientQueuesRetriesAndReconnects) {
  // Holds a port on which it never listens, so each connect there is refused.
  kit::TcpTestPeer refusing;
  SetGlobal("port", refusing.Port());
  RunLua("Mini = Host.MiniClient; Mini.serverPort = port; Mini.Send('waits')");
  AwaitWarning("MiniClient OnError, error = ");
  // AwaitWarning takes the warnings it finds, so a second one proves that the client has tried
  // again.
  AwaitWarning("MiniClient OnError, error = ");

  StartPeer(kPeer);
  // Clearing the session also gives up "waits", which must not reach the new server. Both messages
  // are queued before the connection opens and keep their order behind the greeting. The port
  // changed to 1 in between must not matter, since the session already exists.
  RunLua(R"(
    Mini.session, Mini.serverPort = nil, port
    Mini.onReceiveText = function(text) seen[#seen + 1] = text end
    Mini.onReceiveBinary = function(bytes) seen[#seen + 1] = "#" .. bytes end
    Mini.Send("文")
    Mini.serverPort = 1
    Mini.SendBytes("\255")
    expect "send_pk?=0&R=5&S=-6 文 #\255"
    Mini.LOG_LEVEL = Host.Ostrel.Log.Log.LogLevel.Debug
    for _ = 1, 20 do Mini.Send("x") end)");
  Step();
  // Splitting on the text gives one part more than there are matches. Of the 20 messages, 16 go
  // out in this frame, and the other 4 follow in later ones.
  EXPECT_EQ(Split(ConsoleText(), "MiniClient.Send, Text len = 1").size() - 1, 16u);
  // "drop" makes the server end the connection. With no handler for binary messages, the echoes of
  // "?" leave no trace, so the first thing seen is the greeting of the new connection.
  RunLua(R"(
    expect(("x "):rep(19) .. "x")
    Mini.LOG_LEVEL = Host.Ostrel.Log.Log.LogLevel.Info
    Mini.onReceiveBinary = nil
    Mini.Send("drop")
    -- What is sent before the close is noticed is lost with the connection.
    repeat Mini.SendBytes("?") wait(1) until #seen > 0
    Mini.Send("again")
    expect "send_pk?=0&R=5&S=-6 again")");
}

TEST_F(WebSocket, TheDebugClientSendsAScriptsStringsUnchanged) {
  StartPeer(kPeer);
  // Send makes a text message of valid UTF-8 and a binary one of anything else, while SendBytes
  // makes binary ones even of plain text. The wait for bytes asks for `#sent > 0`, because with
  // the empty string `#bytes >= #sent` would hold at once, before its echo has come as a text.
  RunLua(R"(
    local Mini = Host.MiniClient
    Mini.serverPort = port
    local texts, bytes = {}, ""
    Mini.onReceiveText = function(text) texts[#texts + 1] = text end
    -- The peer echoes a binary message in two.
    Mini.onReceiveBinary = function(received) bytes = bytes .. received end
    Mini.Send("hello")
    waitUntil(function() return #texts == 2 end)
    assertEqual(texts[2], "hello")
    local cases = {
      {"Send", "plain", "text"},
      {"Send", "文字 😀", "text"},
      {"Send", "", "text"},
      {"Send", "\0\1\2\255", "binary"},
      {"Send", "\xC3", "binary"},          -- cut short
      {"Send", "\xC0\xAF", "binary"},      -- overlong
      {"Send", "\xED\xA0\x80", "binary"},  -- half a surrogate pair
      {"SendBytes", "plain", "binary"},
      {"SendBytes", "\255\254", "binary"},
    }
    for _, case in ipairs(cases) do
      local send, sent, kind = table.unpack(case)
      texts, bytes = {}, ""
      Mini[send](sent)
      waitUntil(function() return #texts > 0 or #bytes >= #sent and #sent > 0 end)
      if kind == "text" then
        assertEqual(texts[1], sent)
        assertEqual(bytes, "")
      else
        assertEqual(bytes, sent)
        assertEqual(#texts, 0)
      end
    end
  )");
}

}  // namespace
}  // namespace ostrel::net
