#pragma once

#include "base/number.h"
#include "kit/child_process.h"
#include "kit/launcher_test.h"
#include "kit/tcp_test_peer.h"

namespace ostrel::net {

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
};

}  // namespace ostrel::net
