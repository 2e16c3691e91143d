#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

// The replay quits by itself: the player is given no frame count.
TEST(ListsTest, ScrollsSwipesAndClicksByReplayedInput) {
  const kit::TempFolder data;
  kit::ChildProcess player({"ostrel-player", kit::SourcePath("examples/lists"), "--headless",
                            "--data", data.Path(), "--stand-in", "--frame-time", "0.02", "--input",
                            kit::SourcePath("examples/lists/swipe.input")});
  EXPECT_EQ(player.Wait(120), 0);
  EXPECT_EQ(player.Output(),
            "lists ready\n"
            "page 0 of list index 300\n"
            "page 1 of list index 301\n"
            "cell 2,1\n"
            "first row shown: 7\n");
}

}  // namespace
}  // namespace ostrel
