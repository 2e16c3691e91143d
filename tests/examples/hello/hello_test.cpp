#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

TEST(HelloTest, LaunchesThroughTheLauncherAndQuitsInOrder) {
  const kit::TempFolder data;
  kit::ChildProcess player({"ostrel-player", kit::SourcePath("examples/hello"), "--headless",
                            "--data", data.Path(), "--stand-in", "--frames", "300", "--frame-time",
                            "0.02"});
  EXPECT_EQ(player.Wait(), 0);
  EXPECT_EQ(player.Output(), "Hello from Hello\nGoodbye after 300 frames\n");
  // The SDK warns that it has no Java side, as on every desktop.
  EXPECT_THAT(ReplaceAll(player.Errors(), "[warning] NotSupportedError", ""),
              ::testing::Not(::testing::HasSubstr("Error")));
}

}  // namespace
}  // namespace ostrel
