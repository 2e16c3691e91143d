#pragma once

#include <functional>
#include <optional>

#include "base/deflate.h"
#include "base/number.h"
#include "kit/child_process.h"
#include "kit/launcher_test.h"
#include "kit/memory.h"
#include "kit/tcp_test_peer.h"

namespace ostrel::net {

/// What Lua saw of a flood of messages numbered in turn, and the most memory that it took.
struct Flood {
  int64_t received = 0;
  int64_t frames = 0;
  std::string fault;
  int64_t memory = 0;
};

/// A frame of the flagged message "a" numbered `number`, whose payload goes compressed alone.
inline std::string CompressedFrame(std::string_view payload, int number) {
  const std::string body = std::string(
                               "\x01"
                               "a") +
                           static_cast<char>(number >> 8) + static_cast<char>(number) + '\x02' +
                           Deflater().Compress(payload);
  return std::string{static_cast<char>(body.size() >> 8), static_cast<char>(body.size())} + body;
}

/// Steps timers and connections as the app does. In Lua, `watch(c)` notes a connection's events
/// in `seen`, and `expect(text)` waits for as many as the text lists and compares them.
class NetTest : public kit::LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    Launch(records);
    RunLua(R"(
      E, seen = Host.EventNumberUtils, {}
      function watch(c)
        for _, name in ipairs{"OK", "FAIL", "CLOSE", "CERTIFY_OK", "PING_BROADCAST"} do
          c:AddEventSingle(E["CONNECT_" .. name], function(argument)
            assertEqual(argument, name ~= "PING_BROADCAST" and c or nil)
            seen[#seen + 1] = name
          end)
        end
        c:AddEvent(E.CONNECT_PING_SEND, function() seen[#seen + 1] = "PING_SEND" end)
        c:AddEvent(E.CONNECT_DATA_BROADCAST, function(message)
          seen[#seen + 1] = table.concat(message, ":", 1, 3)
        end)
        return c
      end
      function expect(text)
        local _, count = text:gsub("%S+", "")
        waitUntil(function() return #seen >= count end)
        assertEqual(table.concat(seen, " "), text)
        seen = {}
      end)");
  }

  void SetGlobal(const char* name, const Value& value) { Lua()->Globals()->Set(name, value); }

  /// Gives Lua `countFlood(number)`, which counts a message of a flood, and notes the first that
  /// breaks the order or comes beyond `perFrame` in a frame. The memory is counted from here.
  void CountFlood(int perFrame) {
    SetGlobal("perFrame", perFrame);
    RunLua(R"(
      received, frames, fault, inFrame, lastFrame = 0, 0, "", 0, -1
      function countFlood(number)
        local frame = Host.Stagehost.Time.frameCount
        if frame ~= lastFrame then lastFrame, frames, inFrame = frame, frames + 1, 0 end
        inFrame = inFrame + 1
        if inFrame > perFrame and fault == "" then fault = "too many in frame " .. frame end
        if number ~= received % 65536 and fault == "" then
          fault = "message " .. received .. " came as " .. number
        end
        received = received + 1
      end
      collectgarbage())");
    floodStart_ = kit::AllocatedBytes();
  }

  /// Steps frames until Lua has counted `count` messages.
  Flood AwaitFlood(size_t count) {
    Flood flood;
    int64_t frames = 0;
    // Lua is asked now and then, since each question leaves garbage of its own.
    EXPECT_TRUE(StepUntil(
        [&] {
          flood.memory = std::max(flood.memory, kit::AllocatedBytes() - floodStart_);
          if (++frames % 100 != 0) return false;
          return EvalLua("received").As<int64_t>() >= static_cast<int64_t>(count);
        },
        300));
    flood.received = EvalLua("received").As<int64_t>();
    flood.frames = EvalLua("frames").As<int64_t>();
    flood.fault = EvalLua("fault").As<std::string>();
    return flood;
  }

  /// Small messages fill a connection's backlog by their count, large ones by their bytes. Either
  /// way the server is held back, and the memory stays flat while every message comes, in order,
  /// at most `BcSize` a frame. `receive(payload, count, bcSize)` floods a connection so. With
  /// small messages a fast server outruns the frames, so that they come 10 in each but in a few:
  /// `fewerFrames` of them, where the server is fast enough to say so.
  void ExpectFloodsHeldBack(const std::function<Flood(size_t, size_t, int)>& receive,
                            std::optional<size_t> fewerFrames = 10) {
    const struct {
      size_t payload;
      size_t count;
      int bcSize;
    } cases[] = {{1, 1000000, 10}, {60000, 2000, 1}};
    for (const auto& [payload, count, bcSize] : cases) {
      const Flood flood = receive(payload, count, bcSize);
      EXPECT_EQ(flood.fault, "") << payload;
      EXPECT_EQ(flood.received, count) << payload;
      if (bcSize == 10 && fewerFrames) EXPECT_LE(flood.frames, count / 10 + *fewerFrames);
      EXPECT_LT(flood.memory, 16 << 20) << payload;
    }
  }

  /// Waits for a warning with that text, and takes every warning.
  void AwaitWarning(std::string_view part) {
    EXPECT_TRUE(StepUntil([&] { return Contains(ConsoleText(), part); })) << part;
    TakeConsole(Console::Level::Warning);
  }

  /// Runs a server script of this folder, and leaves its port in `port`.
  void StartPeer(const std::string& script, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(),
                     {"/usr/bin/python3", kit::SourcePath("tests/net/" + script)});
    peer.emplace(arguments);
    ASSERT_TRUE(peer->WaitForText("ready")) << peer->Errors();
    SetGlobal("port", Parse<int>(Split(peer->Output(), " ")[0]));
  }

  /// Writes a key and a self-signed certificate for "localhost".
  std::string NewCertificate(std::string_view name) {
    const std::string file = fmt::format("{}/{}.pem", dataFolder.Path(), name);
    kit::ChildProcess maker({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj",
                             "/CN=localhost", "-keyout", file, "-out", file});
    EXPECT_EQ(maker.Wait(), 0) << maker.Errors();
    return file;
  }

  std::optional<kit::ChildProcess> peer;
  std::string records;

 private:
  int64_t floodStart_ = 0;
};

}  // namespace ostrel::net
