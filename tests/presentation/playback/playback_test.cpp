#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel::presentation {
namespace {

// The game in game/ plays a timeline by its path and cross-fades from one tune to another, and
// prints what they show; frames are counted from the start of the game and last a tenth of a
// second.
TEST(PlaybackTest, ThePlayerShowsATimelineAndTheMusicAtTheirFrames) {
  const kit::TempFolder data;
  kit::ChildProcess player({"ostrel-player", kit::SourcePath("tests/presentation/playback/game"),
                            "--headless", "--stand-in", "--data", data.Path(), "--frames", "300",
                            "--frame-time", "0.1"});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  // The timeline loads in a frame and then fades the banner in over a second, while it moves,
  // from half a second on, ten to the right with an ease at both ends; it is gone when it ends.
  // Dawn fades in over a second; Dusk, asked for at frame 10, waits for Dawn to fade out over
  // Dawn's own second, and then fades in over half a second.
  EXPECT_EQ(player.Output(),
            "0 timeline 10000\n"
            "1 OnPlayed 10000\n"
            "5 music Dawn 0.50\n"
            "5 banner 0.40 0.00\n"
            "10 music Dawn 1.00\n"
            "10 banner 0.90 3.52\n"
            "15 music Dawn 0.50\n"
            "15 banner 1.00 9.72\n"
            "15 OnStopped 10000\n"
            "20 music Dusk 0.00\n"
            "25 music Dusk 1.00\n"
            "25 quit\n");
}

}  // namespace
}  // namespace ostrel::presentation
