#include <iostream>

#include "base/clock.h"
#include "base/workers.h"
#include "core/log/log.h"
#include "kit/http_test_server.h"
#include "net/http/http_connect.h"
#include "net_test.h"

namespace ostrel::net {
namespace {

using kit::Hex;

class Http : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    SetGlobal("url", server.Url());
    server.Handle("/echo", [](const kit::ServedRequest& request) {
      return kit::HttpReply{.status = 201, .body = request.body};
    });
    RunLua(R"(
      function open(address, slots)
        local c = watch(Host.HttpConnectFactory.GetConnect(address))
        c.ParallelSize = slots or 8
        c:BeginConnect()
        c:Certify(nil)
        expect "OK CERTIFY_OK"
        return c
      end)");
  }

  kit::HttpTestServer server;
};

TEST_F(Http, PostsAtOnceAndAnswersOnceCertified) {
  RunLua(R"(
    c = watch(Host.HttpConnectFactory.GetConnect(url .. "/echo"))
    assertError(function() c:Send("x", "cmd", 1) end, "BeginConnect")
    c.ConnectTimeOut = 20.5
    assertEqual(c.ConnectTimeOut, 20)
    assert(tostring(c):find("timeout=20500, parallel=8, connected=False$"))
    c:BeginConnect()
    c:Send("a\0b", "cmd", 0))");
  ASSERT_TRUE(StepUntil([] { return !PendingWork::Any(); }));
  const kit::ServedRequest request = server.Requests().at(0);
  EXPECT_EQ(request.method + " " + request.target, "POST /echo");
  EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data");
  EXPECT_EQ(request.body, Hex("610062"));
  RunLua(R"(
    wait(2)
    expect "OK"
    assert(not c.IsIdea)
    c:Certify(nil)
    expect "CERTIFY_OK 200:0:a\0b"
    assert(c.IsIdea))");
}

TEST_F(Http, ScramblesWithTheCertifiedKey) {
  server.Serve("/codec", Hex("1122"));
  RunLua(R"(
    local plain = Host.HttpConnectFactory.GetConnect(url .. "/codec")
    local c = watch(Host.CodecHttpConnectFactory.GetConnect(url .. "/codec"))
    assert(c ~= plain and Host.HttpConnectFactory.GetConnect(c.Address) == c)
    c:BeginConnect()
    c:Certify(nil)
    c:Send("no key", "cmd", 1)
    expect "OK CERTIFY_OK 408:1:"
    c:Certify("\1\2")
    c:Send("\x10\x20\x30", "cmd", 2)
    waitUntil(function() return #seen == 2 end)
    assertEqual(seen[2], "200:2:\x10\x20"))");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body, Hex("112231"));
}

TEST_F(Http, WaitingRequestsKeepTheirOrderAndSurviveASecondConnect) {
  const kit::Gate gate = server.NewGate();
  server.Inject("/echo", {.stall = gate});
  RunLua(R"(
    c = open(url .. "/echo", 1)
    c.ParallelSize = 4
    for i = 1, 3 do c:Send(tostring(i), "cmd", i) end
    c:BeginConnect()
    expect "OK"
    assert(tostring(c):find("waiting=2, runing=1/1"))
    c:AddEvent(E.CONNECT_DATA_BROADCAST, function(reply)
      if reply[2] == 1 then c:Send("4", "cmd", 4) end
      c:Update()
    end))");
  gate.Open();
  RunLua("expect '200:1:1 200:2:2 200:3:3 200:4:4'");
}

TEST_F(Http, EveryFailureIs408) {
  server.Serve("/cut", std::string(1000, 'x'));
  server.Inject("/cut", {.truncateAfter = 10}, server.kAlways);
  server.Reply("/file", kit::HttpReply::Redirect("file:///etc/hostname"));
  server.Serve("/endless", "x");
  server.Inject("/endless", {.overrun = 256 << 20}, server.kAlways);
  SetGlobal("refusing", fmt::format("http://127.0.0.1:{}", kit::TcpTestPeer().Port()));
  RunLua(R"(
    Host.Stagehost.WebRequest.defaultBodyLimit = 100000
    for _, address in ipairs{url .. "/missing", url .. "/cut", url .. "/file", refusing,
                             "file:///etc/hostname", url .. "/endless"} do
      local c = open(address, 1)
      c:Send("silent", "cmd", 0)
      c:Send("x", "cmd", 5)
      expect "408:5:"
    end)");
}

/// A sink that fails every line that a worker logs.
class ThrowingLogger final : public Object, public core::ILogger {
 public:
  void Debug(const std::string& line) override { Fail(line); }
  void Info(const std::string& line) override { Fail(line); }
  void Warning(const std::string& line) override { Fail(line); }
  void Error(const std::string& line) override { Fail(line); }

 private:
  static void Fail(const std::string& line) {
    if (!MainThread::IsCurrent()) throw std::runtime_error("could not log " + line);
  }
};

// A failure whose report fails too still ends its request, and frees its slot for the next.
TEST_F(Http, AnswersWhenTheReportOfAFailureThrows) {
  core::Log::Init(New<ThrowingLogger>());
  RunLua(R"(
    local c = open(url .. "/missing", 1)
    c:Send("x", "cmd", 1)
    c:Send("y", "cmd", 2)
    expect "408:1: 408:2:")");
}

TEST_F(Http, RefusesAnUnknownCertificate) {
  StartPeer("https_peer.py", {NewCertificate("stranger")});
  RunLua("open('https://localhost:' .. port):Send('x', 'cmd', 1); expect '408:1:'");
  AwaitWarning("certificate");
}

// The time-out bounds each wait and the whole exchange, which a reply that announces its length
// may stretch to the time that the length takes at the floor.
TEST_F(Http, TimesOutEachWaitAndTheWholeUnlessTheLengthIsAnnounced) {
  const kit::Gate never = server.NewGate();
  server.Inject("/echo", {.stall = never});
  RunLua("c = open(url .. '/echo', 1); c:Send('lost', 'cmd', 1)");
  ASSERT_TRUE(never.AwaitArrivals());
  // 100 bytes a second, over a floor of 10, for 1.5 s: without a length it is cut at the 1 s
  // deadline, with one it has the time that the length takes at the floor.
  HttpConnect::Deadline = 1;
  server.Inject("/echo", {.trickle = 0.01});
  server.Inject("/echo", {.omitLength = true, .trickle = 0.01});
  RunLua(R"(
    c.ConnectTimeOut = 0; expect '408:1:'
    Host.HttpConnect.MIN_SPEED = 10
    c.ConnectTimeOut = 1
    c:Send(string.rep('s', 150), 'cmd', 2)
    c:Send(string.rep('u', 150), 'cmd', 3)
    expect('200:2:' .. string.rep('s', 150) .. ' 408:3:'))");
}

// A script that gives a slow server longer to answer than the deadline keeps that time.
TEST_F(Http, ALongerTimeOutStretchesTheDeadline) {
  HttpConnect::Deadline = 0.5;
  const kit::Gate gate = server.NewGate();
  server.Inject("/echo", {.stall = gate});
  RunLua("c = open(url .. '/echo', 1); c.ConnectTimeOut = 60; c:Send('slow', 'cmd', 1)");
  ASSERT_TRUE(gate.AwaitArrivals());
  const double arrived = MonotonicSeconds();
  ASSERT_TRUE(StepUntil([&] { return MonotonicSeconds() > arrived + 1.5; }));
  gate.Open();
  RunLua("expect '200:1:slow'");
}

// A reply that stops or trickles once it has started fails after ConnectTimeOut, and frees its
// slot for the requests that wait.
TEST_F(Http, StalledAndTricklingRepliesFreeTheirSlots) {
  const kit::Gate never = server.NewGate();
  const struct {
    const char* name;
    kit::HttpFault fault;
  } cases[] = {
      {"after the headers", {.stall = never, .stallAfter = 0}},
      {"mid-body", {.stall = never, .stallAfter = 50}},
      // 20 bytes a second, under the floor of 1024.
      {"trickling", {.trickle = 0.05}},
  };
  HttpConnect::MinSpeedSpan = 1;
  for (const auto& [name, fault] : cases) {
    SCOPED_TRACE(name);
    server.Inject("/echo", fault, 8);
    const double start = MonotonicSeconds();
    RunLua(R"(
      local body = string.rep("b", 200)
      local c = open(url .. "/echo")
      c.ConnectTimeOut = 1
      for number = 1, 20 do c:Send(body, "cmd", number) end
      waitUntil(function() return #seen == 20 end)
      for _, reply in ipairs(seen) do
        local status, number, bytes = reply:match("^(%d+):(%d+):(.*)$")
        -- The first eight went out first, and got the faulty replies.
        if tonumber(number) <= 8 then
          assertEqual(status .. bytes, "408")
        else
          assertEqual(status .. bytes, "200" .. body)
        end
      end
      seen = {}
      Host.HttpConnectFactory.Close(c)
      expect "CLOSE")");
    const double seconds = MonotonicSeconds() - start;
    EXPECT_LT(seconds, 10) << name;
    std::cout << name << ": every reply in " << seconds << " s\n";
  }
}

// Eight replies that come just over the floor and would last for a quarter of an hour hold every
// slot; the requests behind them go ahead once those are late, through the slots of the three
// that find room among the stragglers.
TEST_F(Http, LateRepliesGiveTheirSlotsToTheNext) {
  HttpConnect::StragglerAfter = 0.2;
  HttpConnect::StragglerCount = 3;
  server.Handle("/late", [](const kit::ServedRequest& request) {
    return kit::HttpReply{.body = request.body == "long" ? std::string(200'000, 'l') : "later"};
  });
  // 200 bytes a second, over a floor of 100.
  server.Inject("/late", {.trickle = 0.05, .trickleBytes = 10}, 8);
  RunLua(R"(
    Host.HttpConnect.MIN_SPEED = 100
    c = open(url .. "/late")
    for number = 1, 8 do c:Send("long", "cmd", number) end)");
  ASSERT_TRUE(server.AwaitRequests(8));
  RunLua(R"(
    for number = 9, 12 do c:Send("short", "cmd", number) end
    waitUntil(function() return #seen == 4 end)
    table.sort(seen)
    expect "200:10:later 200:11:later 200:12:later 200:9:later"
    assert(tostring(c):find("waiting=0, runing=5/8$"), tostring(c))
    assert(not c.IsIdea)
    Host.HttpConnectFactory.Close(c)
    expect "CLOSE")");
}

// A reply that announces more than the bounds allow fails at its headers, however long its body
// would take (here for good: no floor, and a time-out longer than the test); one at the bound is
// taken.
TEST_F(Http, RefusesAnAnnouncedLengthPastTheBoundsAtTheHeaders) {
  const kit::Gate never = server.NewGate();
  const struct {
    const char* name;
    std::string announced;
    const char* outcome;
  } cases[] = {
      {"at the body bound", "1000", "200"},
      {"past the body bound", "1001", "408"},
      {"past what the connection holds", "901", "408"},
      {"2^62", "4611686018427387904", "408"},
  };
  for (const auto& [name, announced, outcome] : cases) {
    SCOPED_TRACE(name);
    HttpConnect::MaxHeldBytes = std::string_view(name).starts_with("past what") ? 900 : 1000;
    server.Reply("/announced",
                 {.body = std::string(1000, 'a'), .headers = {{"Content-Length", announced}}});
    // Only a reply that is taken gets its body.
    if (std::string_view(outcome) == "408") {
      server.Inject("/announced", {.stall = never, .stallAfter = 0});
    }
    SetGlobal("outcome", outcome);
    RunLua(R"(
      Host.Stagehost.WebRequest.defaultBodyLimit = 1000
      Host.HttpConnect.MIN_SPEED = 0
      local c = open(url .. "/announced")
      c.ConnectTimeOut = 120
      c:Send("x", "cmd", 1)
      waitUntil(function() return #seen == 1 end)
      assertEqual(seen[1]:sub(1, 6), outcome .. ":1:")
      seen = {}
      Host.HttpConnectFactory.Close(c)
      expect "CLOSE")");
  }
}

// Eight replies of 90,000 bytes each are held back just before their last byte: at most two of
// them fit into 250,000 bytes, and each of the others fails as it would pass the bound. Which,
// and whether a third fails too, depends on how their bytes interleave.
TEST_F(Http, BoundsWhatTheRepliesHoldTogether) {
  HttpConnect::MaxHeldBytes = 250'000;
  const kit::Gate gate = server.NewGate();
  server.Inject("/echo", {.stall = gate, .stallAfter = 89'999}, 8);
  RunLua(R"(
    c = open(url .. "/echo")
    c.ConnectTimeOut = 60  -- so that only the bound ends the held replies
    Host.HttpConnect.MIN_SPEED = 0
    for number = 1, 8 do c:Send(string.rep("h", 90000), "cmd", number) end
    waitUntil(function() return #seen >= 6 end))");
  gate.Open();
  RunLua(R"(
    waitUntil(function() return #seen == 8 end)
    local whole = 0
    for _, reply in ipairs(seen) do
      if reply:match("^200:") then
        assert(reply:match("^200:%d:" .. string.rep("h", 90000) .. "$"), reply:sub(1, 20))
        whole = whole + 1
      else
        assert(reply:match("^408:%d:$"), reply:sub(1, 20))
      end
    end
    assert(whole <= 2, whole .. " replies were held together")
    -- What they held is free again once they are handed over.
    seen = {}
    c:Send(string.rep("h", 200000), "cmd", 9)
    waitUntil(function() return #seen == 1 end)
    assert(seen[1] == "200:9:" .. string.rep("h", 200000), seen[1]:sub(1, 20)))");
}

TEST_F(Http, CloseIsFinalAndEndsStalledRequestsSilently) {
  const kit::Gate never = server.NewGate();
  server.Inject("/echo", {.stall = never});
  server.Inject("/echo", {.stall = never, .stallAfter = 1});
  RunLua("c = open(url .. '/echo'); c:Send('one', 'cmd', 1); c:Send('two', 'cmd', 2)");
  ASSERT_TRUE(never.AwaitArrivals(2));
  RunLua(R"(
    c:AddEvent(E.CONNECT_DATA_BROADCAST, function() c:Close() end)
    c:Send("three", "cmd", 3)
    waitUntil(function() return c.IsClose end)
    assertEqual(seen[1], "CLOSE")
    seen = {}
    watch(c):BeginConnect()
    assertEqual(Host.HttpConnectFactory.GetConnect(c.Address), c)
    Host.HttpConnectFactory.Close(c)
    assert(Host.HttpConnectFactory.GetConnect(c.Address) ~= c))");
  EXPECT_TRUE(StepUntil([] { return !PendingWork::Any(); }));
  RunLua("wait(2); expect ''");
}

}  // namespace
}  // namespace ostrel::net
