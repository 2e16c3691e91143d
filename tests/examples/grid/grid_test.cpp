#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel {
namespace {

using kit::IsColor;

// The game's own input scrolls the grid, picks a colour and slides the arc to its end, and then
// quits by itself.
TEST(GridGameTest, ScrollsPicksAndConfirms) {
  const kit::TempFolder data;
  kit::ChildProcess player({"ostrel-player", kit::SourcePath("examples/grid"), "--headless",
                            "--data", data.Path(), "--stand-in", "--frame-time", "0.0166",
                            "--input", kit::SourcePath("examples/grid/input.txt")});
  EXPECT_EQ(player.Wait(120), 0);
  EXPECT_THAT(player.Output(), ::testing::StartsWith("picked 00F3FF\nconfirmed\n"));
  EXPECT_THAT(ReplaceAll(player.Errors(), "[warning] NotSupportedError", ""),
              ::testing::Not(::testing::HasSubstr("Error")));

  const kit::Picture picture(Texture2D::Decode(files::ReadBytes(data.Path("grid.png"))));
  // Scrolled some rows down, a cell still lies at the top left, inside the padding of 10.
  EXPECT_THAT(picture.At(65, 540 - 110), IsColor("#3C78C8"));
  EXPECT_THAT(picture.At(55, 540 - 110), IsColor("#202830"));
  EXPECT_THAT(picture.At(720, 540 - 70), IsColor("#00F3FF"));
  // The handle has reached the far end of the arc, at 150 degrees.
  EXPECT_THAT(picture.At(798, 195), IsColor("#F0C030"));
  EXPECT_THAT(picture.At(642, 195), IsColor("#2A2A2A"));
}

}  // namespace
}  // namespace ostrel
