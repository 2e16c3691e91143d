/*
 * Runs the player as a child process on a copy of an example game and checks that it exits with 0
 * while connections are open. The servers live in the test process, and a script added to the game
 * connects to them. The script quits on the first echo, and the child's output shows what happened
 * on the way.
 */
#include <filesystem>

#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "net/tcp/pk_code_utils.h"
#include "standin/game_server.h"

namespace ostrel::standin {
namespace {

TEST(PlayerNetwork, TakesItsLaunchSettingsAndQuitsWithConnectionsOpen) {
  // The server runs in this process and the player in another, so the 99 here must equal the
  // scramblerMask passed on the command line.
  net::PkCodeUtils::Configure(99, std::array{1, 2, 3, 4, 5, 6, 7, 8});
  const GameServer server;
  kit::HttpTestServer stalling;
  // The gate is not opened in this test, so the HTTP request is still pending when the player
  // quits.
  stalling.Inject("/", {.stall = stalling.NewGate()});

  const kit::TempFolder game, data;
  std::filesystem::copy(kit::SourcePath("examples/hello"), game.Path(),
                        std::filesystem::copy_options::recursive);
  // The two pairs of braces take the stalling URL and the game server's port, in that order.
  files::Append(path::Combine(game.Path(), "Resources/LuaScripts/Main.lua"),
                fmt::format(R"(
    function GameUpdate() end
    function GameStart()
      local E = Host.EventNumberUtils
      local http = Host.HttpConnectFactory.GetConnect("{}")
      http:BeginConnect()
      http:Send("never answered", "cmd", 1)
      local c = Host.ErlTcpConnectFactory.GetConnect("127.0.0.1", {})
      c:AddEventSingle(E.CONNECT_CERTIFY_OK, function() c:Send("hello", "echo", 1) end)
      c:AddEventSingle(E.CONNECT_CLOSE, function() print("closed") end)
      c:AddEvent(E.CONNECT_DATA_BROADCAST, function(message)
        print(message[3])
        Host.Stagehost.Application.Quit()
      end)
      c:BeginConnect()
    end)",
                            stalling.Url("/"), server.Port()));

  kit::ChildProcess player({"ostrel-player", game.Path(), "--headless", "--stand-in", "--data",
                            data.Path(), "--set", "NetConfigration.scramblerMask=99", "--set",
                            "NetConfigration.connectDebug=true", "--set",
                            "Launcher.logLevel=Debug"});
  EXPECT_EQ(player.Wait(), 0) << player.Errors();
  // "hello" is printed before Quit is called and "closed" by the close event, so quitting still
  // closes the connection and tells the script.
  EXPECT_THAT(player.Output(), testing::HasSubstr("hello\nclosed\n"));
  EXPECT_THAT(player.Errors(), testing::HasSubstr("Debug:ping"));
}

}  // namespace
}  // namespace ostrel::standin
