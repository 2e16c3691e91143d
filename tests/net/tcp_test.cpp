/*
 * Drives the runtime's TCP connections over loopback against a peer in this process, and compares
 * what passes in both directions. A typical test listens, begins a connection from Lua, accepts it
 * and writes the certify frame; after that the peer's frames show up in Lua's `seen`, and what Lua
 * sends is read back from the peer. A frame is a two-byte big-endian length, a one-byte name
 * length, the name, a two-byte number, a flags byte in the flagged protocol alone, and the
 * payload. The tests of queues, closing, timeouts, bad input and floods build on the same steps.
 */
#include <thread>

#include "base/clock.h"
#include "base/workers.h"
#include "net/tcp/erl_tcp_connect.h"
#include "net/tcp/proxy_tcp_socket.h"
#include "net_test.h"

// The scrambled frames here were worked out apart from the runtime, for the seeds 5 and -6.
namespace ostrel::net {
namespace {

using kit::Hex;

class Tcp : public NetTest {
 protected:
  /// Leaves a watched connection in `c`.
  void Begin(std::string_view kind = "ErlTcp", int pingInterval = 0) {
    SetGlobal("port", peer.Port());
    // The events are watched before the connect begins, so that none is missed. With an interval
    // of 0 no heartbeat goes out, and the peer reads only what the test itself sends.
    RunLua(fmt::format(R"(c = watch(Host.{}ConnectFactory.GetConnect("127.0.0.1", port))
                          c.PingIntervalTime = {}
                          c:BeginConnect())",
                       kind, pingInterval));
  }

  // Listening has to come first, or the connect is refused. On return the connection is certified
  // and `seen` is empty again, since `expect` clears what it has compared.
  void Connect(std::string_view kind = "ErlTcp") {
    peer.Listen();
    Begin(kind);
    peer.Accept();
    peer.Write(certify);
    RunLua("expect 'OK CERTIFY_OK'");
  }

  /// Connects, and has the peer send messages numbered from 1 while none is handed over; the
  /// heartbeat's reply after them shows that all are queued once "PING_BROADCAST" is seen.
  void ConnectAndQueueMessages(char count) {
    Connect();
    // With a BcSize of 0 messages stay queued. The negative interval makes a heartbeat due during
    // the wait, the 0 stops further ones, and its PING_SEND is cleared from `seen`.
    RunLua("c.BcSize, c.PingIntervalTime = 0, -1; wait(1); c.PingIntervalTime = 0; seen = {}");
    std::string frames;
    // Number 3 gives 0004 00 0003 00: four bytes with an empty name, the number and no flags. The
    // number is a char, so `count` has to stay below 127, or a signed one could never pass it.
    for (char number = 1; number <= count; ++number) frames += Hex("0004 00 00") + number + '\0';
    peer.Write(frames + Hex("0004 00 fffe 00"));
  }

  // Takes just as many bytes as `hex` stands for and leaves the rest, so that successive calls
  // check the stream in order and an unexpected frame between two expected ones fails the next
  // call.
  void ExpectSent(std::string_view hex) { EXPECT_EQ(peer.Read(Hex(hex).size()), Hex(hex)); }

  // Eight bytes of body with the two big-endian seeds, 5 and -6. The frames that the tests give in
  // scrambled form hold for these seeds only.
  const std::string certify = Hex("0008 00000005 fffffffa");
  // Hides the child process of the same name in NetTest: here the server is a socket that the test
  // itself reads and writes.
  kit::TcpTestPeer peer;
};

TEST_F(Tcp, SpeaksTheFlaggedProtocol) {
  peer.Listen();
  // An interval of 30 seconds lets the first heartbeat go out after the certify and keeps a second
  // from mixing with the bytes expected below.
  Begin("ErlTcp", 30);
  peer.Accept();
  peer.Write(certify + Hex("0006 01 61 0007 00 21"));
  RunLua("expect 'OK CERTIFY_OK PING_SEND a:7:!'");
  // Fourteen bytes: the name "myping", the number -2 as fffe, the flags 0c and four bytes of
  // scrambled checksum, for the payload is empty.
  ExpectSent("000e066d7970696e67fffe0c5dbccc61");

  // The three booleans ask for scrambling (flag 08), a checksum (04) and compression (02). Two
  // bytes of payload go uncompressed even when compression is asked for, while the 32 equal ones
  // below get all three flags, 0e.
  RunLua(R"(
    c:Send("\1\2", "abc", 1)
    c:Send("\1\2", "abc", -2, false, false, false)
    c:Send("\1\2", "abc", -2, false, true, true)
    c:Send("\1\2", "abc", 1)
    c:Send(("x"):rep(65530), "abc", 1, true, false, false)
    c:Send(nil, ("x"):rep(256), 1)
    c:Send(("x"):rep(32), "z", 2)
    c.DefCrc, c.DefCompress = false, false
    c:Send(("\0"):rep(33), "z", 3)
    Host.TcpConnect.SEND_BREAK = true
    c:Send("dropped", "z", 3)
    c:Send("_raw_", 1, 3))");
  // Neither refused message may leave a byte in the stream. The first has a body of 1 + 3 + 2 + 1
  // + 65530 = 65537 bytes, beyond the 65535 that the length can hold; the second has a name of 256
  // bytes, beyond its one-byte length.
  ExpectError("消息过长");
  ExpectSent("000d0361626300010c113ac677694f");
  ExpectSent("0009 03 616263 fffe 00 0102");
  // The checksum in the clear is Adler-32: for the bytes 1 and 2 the low sum is 1 + 1 + 2 = 4 and
  // the high one 2 + 4 = 6, hence 00060004.
  ExpectSent("000d 03 616263 fffe 04 00060004 0102");
  // The same message as the first, yet with other bytes after the flags, since the key has moved
  // on in between.
  ExpectSent("000d0361626300010c272ec3bf246d");
  ExpectSent("0014017a00020e45af54ac31c34c49a83a0c56d542a5");
  ExpectSent(
      "0026017a0003084fb4b6d67b58e2b26ef39b227703b0d00e15114f62eefb"
      "230196ca057a555f2b4f");
  // The raw form sends 3 bytes from offset 1 of "_raw_", with no frame around them, and goes out
  // even under SEND_BREAK, which has swallowed "dropped".
  ExpectSent("726177");

  // It has the heartbeat's number, and is swallowed after the key has advanced.
  peer.Write(Hex("000e056f74686572fffe0c112c752010"));
  RunLua("expect 'PING_BROADCAST'");
  // Byte by byte: a compressed message, and one whose checksum is wrong.
  for (const char byte : Hex("0016026869fffd0e2f71fab8336f62e60d2bcf9a809e0835"
                             "000c02686900040c5e0fa7a12fcf")) {
    // The pause makes it likely that each byte arrives in a read of its own, so that both the
    // length and the body have to be put together from pieces.
    peer.Write({&byte, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The message with the wrong checksum is handed over all the same, as "hi:4:ok". The second
  // close finds the connection closed already and must add no further CLOSE.
  RunLua(R"(
    expect("hi:-3:" .. ("y"):rep(40) .. " hi:4:ok")
    Host.TcpConnectFactory.Close(c)
    c:Close()
    expect "CLOSE")");
  // An empty read is the end of the stream: nothing followed the raw bytes before the close.
  EXPECT_EQ(peer.Read(1), "");
}

// Under a fixed frame time the player runs its frames flat out unless something is pending, and a
// server's answers would come after the last frame of a headless run.
TEST_F(Tcp, SentMessagesKeepTheFramesPacedUntilAsManyFramesHaveCome) {
  Connect();
  // Connect leaves heartbeats off, so that only the messages sent below can count as pending.
  EXPECT_FALSE(PendingWork::Any());
  RunLua("c:Send('a', 'abc', 1); c:Send('b', 'abc', 2)");
  EXPECT_TRUE(PendingWork::Any());
  // Two messages are out, so one frame in return must leave work pending and the second must end
  // it.
  peer.Write(Hex("0004 00 0001 00"));
  RunLua("expect ':1:'");
  EXPECT_TRUE(PendingWork::Any());
  peer.Write(Hex("0004 00 0002 00"));
  RunLua("expect ':2:'");
  EXPECT_FALSE(PendingWork::Any());

  // Unanswered, for ConnectTimeOut seconds after the last.
  RunLua("c:Send('a', 'abc', 3)");
  // The timeout is 5 seconds: at 4.9 the frames are still paced, at 5.1 no longer.
  StepSeconds(4.9);
  EXPECT_TRUE(PendingWork::Any());
  StepSeconds(0.2);
  EXPECT_FALSE(PendingWork::Any());
  // A close gives up the wait at once, though message 4 never had an answer.
  RunLua("c:Send('a', 'abc', 4); c:Close(); expect 'CLOSE'");
  EXPECT_FALSE(PendingWork::Any());
}

TEST_F(Tcp, SpeaksThePlainProtocol) {
  Connect("NormalErlTcp");
  // The wait lets one heartbeat out before the message, and the expected bytes rely on that order.
  // Here a heartbeat has the number 0, so that a script may use -2 for its own messages.
  RunLua("c.PingIntervalTime = -1; wait(1); c.PingIntervalTime = 0; c:Send('\\0', 'abc', -2)");
  ExpectSent("0009 06 6d7970696e67 0000  0007 03 616263 fffe 00");
  // RECIVE_BREAK drops nothing in this protocol. The reply to the heartbeat comes as an ordinary
  // message, and numbers are read unsigned, so that fffe is 65534 rather than -2.
  TcpConnect::RECIVE_BREAK = true;
  peer.Write(Hex("0009 06 6d7970696e67 0000  0005 01 61 fffe 21"));
  RunLua("expect 'myping:0: a:65534:!'");

  // The first body is 1 + 1 + 2 + 65532 = 65536 bytes, one more than the length can hold, and the
  // second name is one byte too long. Only the third message, with an empty payload, may reach the
  // peer.
  RunLua("c:Send(('x'):rep(65532), 'a', 1); c:Send('', ('a'):rep(256), 2); c:Send('', 'a', 3)");
  ExpectError("消息过长");
  ExpectSent("0004 01 61 0003");
}

TEST_F(Tcp, ADroppedMessageStillAdvancesTheKey) {
  Connect();
  RunLua("c.PingIntervalTime = -1; wait(1); c.PingIntervalTime = 0; seen = {}");
  TcpConnect::RECIVE_BREAK = true;
  // The second is the heartbeat's reply, which is never dropped.
  peer.Write(Hex("0005 00 0001 08 00  0004 00 fffe 00"));
  // The reply was written behind the message to drop, so once it is seen that message has been
  // dealt with, and the flag can be cleared without letting it through.
  RunLua("expect 'PING_BROADCAST'");
  TcpConnect::RECIVE_BREAK = false;
  // These are the bytes from SpeaksTheFlaggedProtocol, which decode only as the second scrambled
  // frame since the certify. There a frame with five scrambled bytes came before them, here the
  // dropped one with a single byte.
  peer.Write(Hex("0016026869fffd0e2f71fab8336f62e60d2bcf9a809e0835"));
  RunLua("expect('hi:-3:' .. ('y'):rep(40))");
}

TEST_F(Tcp, HeartbeatsKeepTheirIntervalOnTheWallClock) {
  peer.Listen();
  Begin("ErlTcp", 2);
  peer.Accept();
  // Taken before the certify that sets off the first heartbeat. Two whole seconds of real time
  // raise the count of Unix seconds by at least 2, wherever within a second they start.
  const int64_t start = UnixSeconds();
  peer.Write(certify);
  RunLua("expect 'OK CERTIFY_OK PING_SEND'; expect 'PING_SEND'");
  EXPECT_GE(UnixSeconds() - start, 2);
}

TEST_F(Tcp, HandsOverAFewMessagesAFrameThroughTheProxy) {
  ConnectAndQueueMessages(25);
  // A proxy that returns true keeps a message from the handlers; nil lets it through, and so does
  // an error, which is logged. The first update hands over 1 to 10. The second takes 11 to 20, of
  // which only 12, by the error, and 13 get through. A BcSize of -1 has no bound, so the last
  // takes 21 to 25 at once.
  RunLua(R"(
    expect "PING_BROADCAST"
    c.BcSize = 10
    c:Update()
    assertEqual(#seen, 10)
    seen = {}
    c:SetNetProxy{Recive = function(self, cmd, number)
      if number == 12 then error("proxy fault") end
      return number ~= 13 and number ~= 25 or nil
    end}
    c:Update()
    expect ":12: :13:"
    c.BcSize = -1
    c:Update()
    expect ":25:")");
  ExpectError("proxy fault");
}

// A handler that closes on the first of 40 waiting messages and connects again hears none of the
// other 39, in that frame or later: the next connect's handlers hear only its own, after its
// certify.
TEST_F(Tcp, AClosedConnectsMessagesNeverReachTheNextConnect) {
  ConnectAndQueueMessages(40);
  // The watching handler is replaced, so that `seen` gets just the "closing" entries while the old
  // messages are handed over.
  RunLua(R"(
    expect "PING_BROADCAST"
    c:RemoveEvent(E.CONNECT_DATA_BROADCAST)
    c:AddEvent(E.CONNECT_DATA_BROADCAST, function(message)
      seen[#seen + 1] = "closing:" .. message[2]
      c:Close()
      watch(c):BeginConnect()
    end)
    c.BcSize = 10
    expect "closing:1 CLOSE OK")");
  peer.Accept();
  // 0x63 is 99, beyond the 40 old numbers, so a leftover would be told from the new message. That
  // it shows as ":99:" and not "closing:99" means that the close took the old handlers with it;
  // this is why the handler calls `watch` again.
  peer.Write(certify + Hex("0004 00 0063 00"));
  RunLua("expect 'CERTIFY_OK :99:'; wait(3); assertEqual(#seen, 0)");
}

// The flood is written from a thread of its own, because the peer's writes stall once the
// connection stops reading, while the main thread has to go on stepping the frames that empty the
// queue.
class TcpFlood : public Tcp {
 protected:
  /// Floods a plain connection with `count` messages of `payload` bytes, numbered in turn, which
  /// hands over `bcSize` a frame, and closes it once Lua has had them all.
  Flood Receive(size_t payload, size_t count, int bcSize) {
    peer.Listen();
    SetGlobal("port", peer.Port());
    SetGlobal("bcSize", bcSize);
    RunLua(R"(
      c = Host.NormalErlTcpConnectFactory.GetConnect("127.0.0.1", port)
      c.PingIntervalTime, c.BcSize = 0, bcSize
      c:AddEvent(E.CONNECT_DATA_BROADCAST, function(message) countFlood(message[2]) end)
      c:BeginConnect())");
    peer.Accept();
    peer.Write(certify);
    // The two question marks hold the place of the number, which is filled in for each message.
    // The largest body, 4 + 60000 bytes, still fits the two-byte length.
    const std::string body = Hex("01 61") + "??" + std::string(payload, 'p');
    const std::string frame =
        std::string{static_cast<char>(body.size() >> 8), static_cast<char>(body.size())} + body;
    // Resets the counters and takes the base for the memory, so it has to run before the first
    // message can come.
    CountFlood(bcSize);
    std::thread server([&] {
      peer.Flood(
          [&](size_t index) {
            std::string numbered = frame;
            // Bytes 0 and 1 are the length, 2 and 3 the name, so 4 and 5 are the number. Just the
            // low 16 bits are kept: message 65536 goes out as 0 again, as countFlood expects.
            numbered[4] = static_cast<char>(index >> 8);
            numbered[5] = static_cast<char>(index);
            return numbered;
          },
          count);
    });
    const Flood flood = AwaitFlood(count);
    // The server is done writing before the connection is closed, so the close cannot cut its
    // flood short.
    server.join();
    RunLua("Host.TcpConnectFactory.Close(c)");
    return flood;
  }
};

TEST_F(TcpFlood, HoldsTheServerBackAndLosesNothing) {
  ExpectFloodsHeldBack(
      [&](size_t payload, size_t count, int bcSize) { return Receive(payload, count, bcSize); });
}

/// A loopback socket that notes each read started on the main thread.
class MainThreadReadsCounter final : public IProxySocket {
 public:
  MainThreadReadsCounter(const std::string& host, int port, std::atomic<int>& count)
      : socket_(std::make_shared<ProxyTcpSocket>(host, port)), count_(count) {}

  std::string GetAddress() const override { return socket_->GetAddress(); }
  int GetPort() const override { return socket_->GetPort(); }
  int GetSendBufferSize() const override { return socket_->GetSendBufferSize(); }
  void SetSendBufferSize(int size) override { socket_->SetSendBufferSize(size); }
  int GetReceiveBufferSize() const override { return socket_->GetReceiveBufferSize(); }
  void SetReceiveBufferSize(int size) override { socket_->SetReceiveBufferSize(size); }
  bool GetConnected() const override { return socket_->GetConnected(); }
  int GetAvailable() const override { return socket_->GetAvailable(); }
  void BeginConnect(std::function<void()> onSucceed, std::function<void()> onFail) override {
    socket_->BeginConnect(std::move(onSucceed), std::move(onFail));
  }
  void BeginConnect(AsyncCallback callback, const Value& state) override {
    socket_->BeginConnect(std::move(callback), state);
  }
  void Send(std::string_view data) override { socket_->Send(data); }
  int Receive(std::span<char> bytes) override { return socket_->Receive(bytes); }
  void BeginReceive(std::span<char> buffer, int offset, int size, SocketFlags flags,
                    AsyncCallback callback, const Value& state) override {
    // Counts where a read is started, not where its callback runs.
    if (MainThread::IsCurrent()) ++count_;
    socket_->BeginReceive(buffer, offset, size, flags, std::move(callback), state);
  }
  int EndReceive(const AsyncResult& result) override { return socket_->EndReceive(result); }
  void Close() override { socket_->Close(); }

 private:
  const std::shared_ptr<ProxyTcpSocket> socket_;
  // Atomic because reads are started on several threads. The counter belongs to the test and has
  // to outlive each socket that refers to it.
  std::atomic<int>& count_;
};

// A read that the socket's read-ahead completes at once decodes its frames where it is started, so
// that the reading goes on in a worker after each pause for a full queue.
TEST_F(TcpFlood, ReadsOnAfterAPauseOffTheMainThread) {
  std::atomic<int> mainThreadReads = 0;
  // Set before Receive makes its connection, so that the counting socket carries it.
  TcpConnect::SOCKET_CREATOR() = [&](const std::string& host, int port) {
    return std::make_shared<MainThreadReadsCounter>(host, port, mainThreadReads);
  };
  // Each pause comes after 10,000 messages, so this pauses at least a few times.
  const Flood flood = Receive(1, 50000, 10);
  EXPECT_EQ(flood.fault, "");
  EXPECT_EQ(flood.received, 50000);
  EXPECT_EQ(mainThreadReads, 0);
}

TEST_F(Tcp, FailsOnceWhenRefusedOrNeverCertified) {
  Begin();
  // Nobody listens yet, so the connect is refused. The wait goes past the 5-second timeout, which
  // must not add a second FAIL.
  RunLua("expect 'FAIL'");
  StepSeconds(6);
  // A failed connection still counts as in use until it is closed, so that beginning again only
  // warns.
  RunLua("c:BeginConnect(); assert(not c:CanConnect()); c:Close(); expect 'CLOSE'");
  AwaitWarning("连接已存在，请关闭连接后再使用");

  peer.Listen();
  Begin();
  RunLua("expect 'OK'");
  StepSeconds(6);
  // The second connect is closed as soon as it has begun. The last `watch` is there to catch an OK
  // or FAIL that came late from it; only the two closes may show up.
  RunLua("expect 'FAIL'; c:Close(); watch(c):BeginConnect(); c:Close(); watch(c)");
  StepSeconds(6);
  RunLua(R"(
    expect "CLOSE CLOSE"
    watch(Host.TcpConnectFactory.GetConnect("", 1)):BeginConnect()
    expect "FAIL")");
  EXPECT_FALSE(Contains(ConsoleText(), "找不到timerName"));
  EXPECT_FALSE(PendingWork::Any());
}

// In turn: an empty first frame; a certify of four bytes instead of eight; an empty body; a name
// said to have 5 bytes where one is left; two bytes of a four-byte checksum; a payload that is no
// zlib stream; one without the last two bytes of its trailer; and a body said to have 256 bytes.
TEST_F(Tcp, BadInputStopsTheReceivingAndRaisesNothing) {
  const char* bodyWarning = "接收报文正文回调报错";
  const std::pair<std::string, const char*> cases[] = {
      {Hex("0000"), "接收报文头回调报错"},
      {Hex("0004 00000001"), bodyWarning},
      {certify + Hex("0000"), bodyWarning},
      {certify + Hex("0002 05 61"), bodyWarning},
      {certify + Hex("0006 00 0001 04 0000"), bodyWarning},
      {certify + Hex("0007 00 0001 02 010203"), bodyWarning},
      {certify + Hex("000d 00 0001 02 789c4b4c4a0600024d"), bodyWarning},
      {certify + Hex("0100"), bodyWarning},  // the reset cuts this one short
  };
  peer.Listen();
  for (const auto& [bytes, warning] : cases) {
    Begin();
    peer.Accept();
    // A good message follows the bad bytes. If the receiving went on, ":1:" would turn up in the
    // last comparison.
    peer.Write(bytes + Hex("0004 00 0001 00"));
    const bool certifies = bytes.starts_with(certify);
    RunLua(certifies ? "expect 'OK CERTIFY_OK'" : "expect 'OK'");
    peer.Reset();
    AwaitWarning(warning);
    StepSeconds(6);
    // A connection that was never certified also reports FAIL when its timeout runs out; a
    // certified one reports nothing until it is closed.
    RunLua(fmt::format("assert(not c:CanConnect()); c:Close(); expect '{}CLOSE'",
                       certifies ? "" : "FAIL "));
  }
}

// Up to the bound a compressed message comes, in order; one byte more is a bad message, and
// nothing after it is read.
TEST_F(Tcp, AMessageThatInflatesPastTheBoundIsABadMessage) {
  const std::string x(1000, 'x');
  Connect();
  RunLua(
      "bound = Host.ErlTcpConnect.MAX_INFLATED_SIZE; Host.ErlTcpConnect.MAX_INFLATED_SIZE = 1000");
  for (int number = 1; number <= 3; ++number) peer.Write(CompressedFrame(x, number));
  // Both go in one write, so that "late" is already waiting when message 4, with 1001 bytes, is
  // turned down.
  peer.Write(CompressedFrame(x + "x", 4) + CompressedFrame("late", 5));
  AwaitWarning("接收报文正文回调报错");
  RunLua(fmt::format("expect 'a:1:{0} a:2:{0} a:3:{0}'; wait(3); assertEqual(#seen, 0)", x));
  // The bound is shared by all flagged connections, so it is put back for later tests.
  RunLua("assertEqual(bound, 4 * 1024 * 1024); Host.ErlTcpConnect.MAX_INFLATED_SIZE = bound");
}

TEST_F(Tcp, ReconnectsAfterThePeersCloseAndFromAHandler) {
  Connect();
  // The second frame promises 16 bytes and brings one, so the peer's close falls in the middle of
  // a body. The whole message before it must still come.
  peer.Write(Hex("0004 00 0001 00  0010 00"));
  peer.Close();
  RunLua(R"(
    expect ":1:"
    wait(5)
    assert(not c:CanConnect())
    c:AddEventSingle(E.CONNECT_CLOSE, function() watch(c):BeginConnect() end)
    c:Close()
    expect "CLOSE"
    watch(c))");
  peer.Accept();
  peer.Write(certify);
  RunLua("expect 'OK CERTIFY_OK'");

  // The receiving thread is still busy with these when the handler closes.
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += Hex("0004 00 0002 00");
  // Closes from within the hand-over and then updates the closed connection, which must neither
  // hand over another message nor report a second CLOSE.
  RunLua(R"(
    c:RemoveEvent(E.CONNECT_DATA_BROADCAST)
    c:AddEvent(E.CONNECT_DATA_BROADCAST, function()
      local closing = c
      Host.TcpConnectFactory.Close(closing)
      closing:Update()
    end))");
  peer.Write(flood);
  RunLua("expect 'CLOSE'");
}

TEST_F(Tcp, FactoriesFindTheLastMatchAndNumbersWrap) {
  SetGlobal("port", peer.Port());
  // Beginning to connect replaces the `Address` of `second`, so "localhost" finds `plain` again,
  // the last one left under that name. Each read of SerialNumber steps it down: flagged
  // connections go from -2 to -2 - 32766 = -32768 and so keep off 0 and -1; plain ones go from 0
  // to -32767 and start over at 0. At the end a handler closes another connection while CloseAll
  // is still going through them.
  RunLua(R"(
    local Any, Flagged = Host.TcpConnectFactory, Host.ErlTcpConnectFactory
    local flagged = Flagged.GetConnect("localhost", port)
    assertEqual(Any.GetConnect("localhost", port), flagged)
    local plain = Host.NormalErlTcpConnectFactory.GetConnect("localhost", port)
    local second = Flagged.GetConnect("localhost", port)
    assert(second ~= flagged)
    second:BeginConnect()
    assertEqual(Any.GetConnect("localhost", port), plain)
    assertEqual(Any.GetConnect(second.Address, port), second)

    for i = 0, 32766 do assertEqual(flagged.SerialNumber, -2 - i) end
    assertEqual(second.SerialNumber, -2)
    for i = 0, 32767 do assertEqual(plain.SerialNumber, -i) end
    assertEqual(plain.SerialNumber, 0)
    assertEqual(E.CONNECT_PING_BROADCAST, E.CONNECT_OK + 6)

    watch(plain):AddEventSingle(E.CONNECT_CLOSE, function() Any.Close(flagged) end)
    Any.CloseAll()
    expect "CLOSE"
    assert(second:CanConnect() and Any.GetConnect("localhost", port) ~= plain))");
}

// Only the factories make connections, so the test of all registered members has none to try.
TEST_F(Tcp, SurvivesHostileArguments) {
  Connect();
  // Logging is on so that its code meets the odd values too.
  TcpConnect::DEBUG_LOG = true;
  // The explicit `n` keeps the final nil among the values, which # could leave out. pcall takes
  // whatever Lua error a call raises, so that the test fails only if the runtime itself breaks
  // down.
  RunLua(R"(
    local http = Host.CodecHttpConnectFactory.GetConnect("")
    local values = {-1, 0, 2147483647, -2147483648, 1e300, 0 / 0, "", "\255", {}, true, c, nil, n = 12}
    for _, target in ipairs{c, http} do
      for i = 1, values.n do
        local value = values[i]
        for _, name in ipairs{"ConnectTimeOut", "PingIntervalTime", "BcSize", "ParallelSize"} do
          pcall(function() target[name] = value end)
        end
        for _, name in ipairs{"BeginConnect", "Certify", "SetNetProxy", "Update"} do
          pcall(target[name], target)
          pcall(target[name], target, value)
        end
        for j = 1, values.n do
          pcall(target.Send, target, "abc", value, values[j])
          pcall(target.Send, target, value, values[j], 1)
        end
      end
      target:Close()
    end)");
}

TEST_F(Tcp, TheScramblerTakesTheServersKeyMaterial) {
  const auto connect = New<ErlTcpConnect>("", 0);
  // Before a certify there is no key: the flag 08 is set, but the payload byte goes out as it is.
  EXPECT_EQ(connect->Pack("\1", "a", 1, true, false, false), Hex("0006 01 61 0001 08 01"));
  PkCodeUtils::Configure(0xF0000001, std::array{8, 7, 6, 5, 4, 3, 2, 1});
  connect->Certify(Hex("7fffffff 00000000"));
  EXPECT_EQ(connect->Pack(std::string(8, '\0'), "a", 1, true, false, false),
            Hex("000d016100010813c0fe4267a3759f"));
}

TEST_F(Tcp, ABlockingReceiveContinuesWhereTheReadAheadIs) {
  peer.Listen();
  const auto socket = std::make_shared<ProxyTcpSocket>("127.0.0.1", peer.Port());
  socket->BeginConnect([] {}, [] {});
  peer.Accept();
  peer.Write("abc");
  // Nothing has been asked for yet, so the three bytes are there by the socket's own read-ahead.
  ASSERT_TRUE(StepUntil([&] { return socket->GetConnected() && socket->GetAvailable() == 3; }));
  std::string bytes = "....";
  std::atomic<bool> done = false;
  socket->BeginReceive(bytes, 0, 1, SocketFlags::None, [&](auto&) { done = true; }, Value());
  ASSERT_TRUE(StepUntil([&] { return done.load(); }));
  peer.Write("d");
  // Three bytes are asked for, but only "bc" is left of the read-ahead, and the call returns those
  // 2 without waiting for more. The next call fetches "d", so no byte is lost or swapped where the
  // two sources meet.
  EXPECT_EQ(socket->Receive(bytes, 1, 3), 2);
  EXPECT_EQ(socket->Receive(bytes, 3, 1), 1);
  EXPECT_EQ(bytes, "abcd");
}

}  // namespace
}  // namespace ostrel::net
