/*
 * Runs the real player as a child process, with a copy of the hello example, and plays scripted
 * input into it. The input enters the code server's address and then the game. The test then
 * judges the exit code, the printed lines and the request that the server received.
 */
#include <filesystem>

#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"

namespace ostrel {
namespace {

using ::testing::HasSubstr;

// Wraps the GameStart that Main.lua defined and calls it first, so its own output still appears.
// Quit then ends the player, without which Wait would have nothing to wait for.
constexpr std::string_view kReport = R"(
  local start = _G.GameStart
  function _G:GameStart()
    start(self)
    local config = {}
    app:InitLuaLaunchConfig(config)
    print("debug:" .. tostring(config.ShowDebug))
    Stagehost.Application.Quit()
  end)";

/// The developer turns the code server on in the options screen, and enters the game.
TEST(DebugLaunch, RunsAllFiveStepsAndTakesItsScriptsFromTheCodeServer) {
  const kit::TempFolder game, data;
  std::filesystem::copy(kit::SourcePath("examples/hello"), game.Path(),
                        std::filesystem::copy_options::recursive);
  kit::HttpTestServer code;
  // The served script is the folder's own Main.lua with additions, so the last printed line is
  // what tells the two sources apart.
  code.Serve("/", files::ReadText(game.Path("Resources/LuaScripts/Main.lua")) +
                      std::string(kReport) + "\nprint('from the code server')");
  const std::string input = fmt::format(R"(until CodeServer
click CodeServer/Toggle
click CodeServer/Input
text {}
key Return
click EnterGame
)",
                                        code.Url());

  kit::ChildProcess player({"ostrel-player", game.Path(), "--headless", "--stand-in", "--data",
                            data.Path(), "--frame-time", "0.02", "--set",
                            "GameConfigration.isForceIsDebug=true", "--input",
                            data.Write("input", input)});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  EXPECT_THAT(player.Output(), HasSubstr("Hello from"));
  EXPECT_THAT(player.Output(), HasSubstr("debug:true"));
  EXPECT_THAT(player.Output(), HasSubstr("from the code server"));
  ASSERT_FALSE(code.Requests().empty());
  EXPECT_EQ(code.Requests().at(0).target, "/?fileName=Main");
}

}  // namespace
}  // namespace ostrel
