#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel {
namespace {

// A debug launch shows the developer options until the game closes the launch screen, as every
// game has to; an example that forgot it stays on the options after "Enter game".
TEST(DebugLaunchTest, EveryExampleLeavesTheDeveloperOptionsOnceEntered) {
  const std::vector<std::string> examples = files::ListFolders(kit::SourcePath("examples"));
  ASSERT_THAT(examples, ::testing::Contains(kit::SourcePath("examples/hello")));
  for (const std::string& example : examples) {
    const kit::TempFolder data;
    kit::ChildProcess player({"ostrel-player", example, "--headless", "--data", data.Path(),
                              "--stand-in", "--frame-time", "0.02", "--set",
                              "GameConfigration.isForceIsDebug=true", "--input",
                              data.Write("enter.input", "click EnterGame\nwait 30\nquit\n"),
                              "--screenshot", data.Path("entered.png")});
    ASSERT_EQ(player.Wait(120), 0) << example << "\n" << player.Errors();
    const kit::Picture picture(Texture2D::Decode(files::ReadBytes(data.Path("entered.png"))));
    // The blue of the "Enter game" button, as its sprite shades it, is in no example.
    EXPECT_LT(picture.Count(kit::IsColor("#2D6BDB", 8)), 100) << example << " kept the options";
  }
}

}  // namespace
}  // namespace ostrel
