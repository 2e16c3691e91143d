/*
 * Checks drawn shapes by their pixels, their mesh and their values. Show puts a blueprint under a
 * fresh canvas, and a Step lets the change reach the mesh or the screen before it is read. The
 * slider test needs no canvas and runs wholly in a script.
 */
#include "kit/engine_test.h"
#include "kit/pixels.h"
#include "ui/shapes/shape_graphics.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;
using kit::Picture;

class ShapesTest : public kit::EngineTest {
 protected:
  Weak<StageNode> Show(std::string_view blueprint) {
    return Spawn(blueprint, Spawn(R"({"components": [{"type": "Canvas"}]})")->GetTransform());
  }
};

TEST_F(ShapesTest, ADiscIsDarkBeyondItsFraction) {
  Show(R"({"components": [{"type": "CircleRawImage", "showPercent": 0.5}]})")
      ->GetComponent<CircleRawImage>()
      ->SetTexture(Texture2D::White());
  Step();
  const Picture picture = Picture::OfScreen();
  // The texture is plain white, so the dark lower half comes from the graphic itself. The last
  // sample is 45 off the centre on both axes, about 64 away, and so lies outside the disc.
  EXPECT_THAT(picture.At(640, 407), IsColor("white"));
  EXPECT_THAT(picture.At(640, 312), IsColor("#424242", 8));
  EXPECT_THAT(picture.At(685, 405), IsColor("black"));
}

TEST_F(ShapesTest, ARatingDrawsItsCellsByItsSkin) {
  const auto rating = Show(R"({"components": [{"type": "RatingIndicator", "space": 10,
    "startCorner": "Center", "useSkin": true,
    "skinAsset": [{"activeSprite": "UI/Sprites/Box.png"},
                  {"activeSprite": "UI/Sprites/Box.png", "deactiveSprite": "UI/Sprites/Box.png"}]}]})")
                          ->GetComponent<RatingIndicator>();
  const auto cellsOf = [&](int active, int max, int skin) {
    rating->SetActiveAndMaxCountWithSkin(active, max, skin);
    Step();
    // A cell is one quad of four vertices.
    return rating->GetMesh().VertexCount() / 4;
  };
  // Skin 0 has no inactive sprite, so only the 3 active cells are drawn. They are centred as
  // drawn: 3 * 100 + 2 * 10 = 320, hence a left edge at -160.
  EXPECT_EQ(cellsOf(3, 5, 0), 3);
  EXPECT_EQ(rating->GetMesh().Vertices()[0].position, (Vector3{-160, -50, 0}));
  // Skin 1 draws the inactive cells too, which makes 5, and 7 active cells are cut to that
  // maximum.
  EXPECT_EQ(cellsOf(3, 5, 1), 5);
  EXPECT_EQ(cellsOf(7, 5, 1), 5);
  // Skin 9 is beyond the two entries, and the error names that index.
  EXPECT_EQ(cellsOf(-1, 5, 9), 0);
  rating->GetMainTexture();
  ExpectError("皮肤索引越界:9");
}

TEST_F(ShapesTest, ASliderWrapsOnItsWayToItsTargetWithoutEvents) {
  // The listener is `error` itself, so any event fails the script; it is added after the first
  // assignment. From 0.5 to 2.25 is 1.75: progress 0.2 gives 0.85, 0.4 gives 1.2, wrapped to 0.2,
  // and 9 counts as 1 and gives 0.25. Going back to 0 does not rewind a finished run.
  RunLua(R"(
    local slider = Host.Stagehost.StageNode():AddComponent(Host.OstrelSlider)
    slider.value = 0.5
    slider.onValueChanged:Add(error)
    slider:SetAnimProgress(1)
    slider:SetAnimTargetValue(2.25, false)
    for _, step in ipairs{{0.2, 0.85}, {0.4, 0.2}, {9, 0.25}, {0, 0.25}} do
      slider:SetAnimProgress(step[1])
      assertNear(slider.value, step[2])
    end
  )");
}

}  // namespace
}  // namespace ostrel::ui
