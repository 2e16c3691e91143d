#include "base/files.h"
#include "engine/assets/texture.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::ui {
namespace {

/// The game of this folder: the box is dragged onto the target, and a click on the overlay reaches
/// the button under it.
TEST(DragPlayer, TheBoxLandsOnTheTargetAndAClickPassesThroughTheOverlay) {
  const kit::TempFolder data;
  kit::ChildProcess player({"ostrel-player", kit::SourcePath("tests/ui/drag/game"), "--headless",
                            "--stand-in", "--data", data.Path(), "--frame-time", "0.02", "--input",
                            kit::SourcePath("tests/ui/drag/game/drag.input"), "--screenshot",
                            data.Path("last.png")});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  EXPECT_EQ(player.Output(), "ready\nended at 152,-10\ndropped Box\nclicked, normal: false\n");

  const kit::Picture picture(Texture2D::Decode(files::ReadBytes(data.Path("last.png"))));
  EXPECT_THAT(picture.At(455, 170), kit::IsColor("blue"));
  EXPECT_THAT(picture.At(530, 120), kit::IsColor("yellow"));
  // Under the overlay's faint white.
  EXPECT_THAT(picture.At(60, 260), kit::IsColor("#FF2020", 8));
}

}  // namespace
}  // namespace ostrel::ui
