#include "base/files.h"
#include "engine/assets/texture.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::presentation {
namespace {

using kit::IsColor;

// The game in game/ plays a sprite clip, a staged UI animation, a designer tween and a route, and
// prints what they show; frames are counted from the start of the game and last a tenth of a
// second, in five fixed steps each.
TEST(MotionTest, ThePlayerShowsEachAnimationAtItsFrames) {
  const kit::TempFolder data;
  const kit::TempFolder pictures;
  const std::string screenshot = base::path::Combine(pictures.Path(), "last.png");
  kit::ChildProcess player({"ostrel-player", kit::SourcePath("tests/presentation/motion/game"),
                            "--headless", "--stand-in", "--data", data.Path(), "--frames", "300",
                            "--frame-time", "0.1", "--screenshot", screenshot});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  // The clip goes there and back at 10 frames a second. The panel shows its nodes two at a time,
  // 0.2 s apart, each rising by 20 in 0.4 s. The box turns from white to blue in 1 s. The route's
  // background scrolls 0.01 a fixed step for a quarter of its width, while the icon, fast as it
  // is, has walked its section at once.
  EXPECT_EQ(player.Output(),
            "0 sprite Walk 0\n"
            "1 route ended\n"
            "1 staged 2 5.0\n"
            "1 tween 0.90\n"
            "1 route 0.05\n"
            "1 sprite Walk 1\n"
            "2 sprite Walk 2\n"
            "3 staged 4 15.0\n"
            "3 tween 0.70\n"
            "3 route 0.15\n"
            "3 sprite Walk 3\n"
            "4 sprite Walk 2\n"
            "5 staged 4 20.0\n"
            "5 tween 0.50\n"
            "5 route 0.25\n"
            "5 sprite Walk 1\n"
            "5 staged ended\n"
            "5 quit\n");

  const kit::Picture picture(Texture2D::Decode(base::files::ReadBytes(screenshot)));
  EXPECT_THAT(picture.At(20, 70), IsColor("#00FF00"));
  for (int x : {45, 57, 69, 81}) EXPECT_THAT(picture.At(x, 85), IsColor("#FFFF00")) << x;
  EXPECT_THAT(picture.At(45, 65), IsColor("#000000"));
  // The tweens of the last frame ran after the script had printed.
  EXPECT_THAT(picture.At(120, 70), IsColor("#6666FF"));
  EXPECT_THAT(picture.At(10, 5), IsColor("#FF0000"));
  EXPECT_THAT(picture.At(30, 5), IsColor("#0000FF"));
}

}  // namespace
}  // namespace ostrel::presentation
