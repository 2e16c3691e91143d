/*
 * Plays the developer tools' game headless as a child process and judges it by its exit code, its
 * output, its errors and the screenshots left in the data folder. Each test gets a fresh data
 * folder, and launches within one test share it, which is how options carry over to the next
 * launch. The launch outside debug ends by a frame count; the others replay an input script.
 */
#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

using ::testing::HasSubstr;

/// Runs the developer tools' game; a debug launch unless told otherwise.
class DevtoolsGameTest : public ::testing::Test {
 protected:
  kit::ChildProcess Run(std::vector<std::string> extra, bool isDebug = true) {
    std::vector<std::string> arguments{"ostrel-player", kit::SourcePath("tests/devtools/game"),
                                       "--headless",    "--data",
                                       data.Path(),     "--stand-in"};
    if (isDebug)
      arguments.insert(arguments.end(), {"--set", "GameConfigration.isForceIsDebug=true"});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return kit::ChildProcess(arguments);
  }

  std::string Input(std::string_view name) const {
    return kit::SourcePath("tests/devtools/game/" + std::string(name));
  }

  kit::TempFolder data;
};

TEST_F(DevtoolsGameTest, OutsideADebugLaunchNothingOfTheToolsAppears) {
  auto player = Run({"--frames", "200", "--frame-time", "0.02"}, false);
  EXPECT_EQ(player.Wait(), 0);
  // The game prints its settings line in an ordinary launch too, so this text shows that it ran
  // and found none.
  EXPECT_EQ(player.Output(), "settings none\n");
  EXPECT_THAT(player.Errors(), ::testing::Not(HasSubstr("Developer options")));
}

TEST_F(DevtoolsGameTest, ReplayedOptionsAreAppliedAndThereAtTheNextLaunch) {
  auto first = Run({"--input", Input("options.input")});
  EXPECT_EQ(first.Wait(), 0);
  const std::string applied = "settings\t4294967295\ttrue\t\tfalse\ttrue\t45\ttrue\n";
  EXPECT_EQ(first.Output(), applied);
  EXPECT_TRUE(base::files::Exists(data.Path() + "/options.png"));

  // Nothing clears the data folder in between, so this launch, with a different script, has to
  // find the first one's choices there.
  auto second = Run({"--input", Input("enter.input")});
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(second.Output(), applied);
}

TEST_F(DevtoolsGameTest, TheDebuggerBrowsesDumpsAndSwitchesANodeOff) {
  auto player = Run({"--input", Input("debugger.input")});
  EXPECT_EQ(player.Wait(), 0);
  // The debugger keeps itself across scenes, which it can only as a root.
  EXPECT_THAT(player.Errors(), ::testing::Not(HasSubstr("KeepAcrossScenes:")));
  for (const char* shot : {"game.png", "dump.png", "switched.png", "closed.png"}) {
    // A failed expectation does not end the loop, so the name tells which of the four pictures are
    // missing.
    EXPECT_TRUE(base::files::Exists(data.Path() + "/" + shot)) << shot;
  }
}

TEST_F(DevtoolsGameTest, TheViewerUnfoldsListsAndSwitchesANodeOff) {
  auto player = Run({"--input", Input("viewer.input")});
  EXPECT_EQ(player.Wait(), 0);
  EXPECT_TRUE(base::files::Exists(data.Path() + "/viewer-closed.png"));
}

}  // namespace
}  // namespace ostrel
