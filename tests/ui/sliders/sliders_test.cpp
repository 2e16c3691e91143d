/*
 * Tests a slider that picks colours from a texture strip and a slider whose handle runs along an
 * arc. The colour tests paint a strip whose columns differ, so a colour read back tells which
 * column the value chose. The arc fixture adds to the same canvas an arc and PressAt, which turns
 * an angle and a distance into a replayed press. PressAt leaves the button down, so a test replays
 * a release before the next press. Refresh is called between presses to make the arc ready again.
 */
#include "ui/sliders/sliders.h"

#include <cmath>

#include "engine/assets/texture.h"
#include "engine/math/scalar.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;

/// A 640 x 480 screen with an overlay canvas that takes the pointer.
class SlidersTest : public kit::EngineTest {
 protected:
  // The screen centre is (320, 240), which the arc's presses and the strip's samples are measured
  // from.
  SlidersTest() {
    settings.game.windowWidth = 640;
    settings.game.windowHeight = 480;
  }

  void SetUp() override {
    EngineTest::SetUp();
    canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
                      {"type": "GraphicRaycaster"}]})")
                 ->GetTransform();
  }

  /// A strip of `width` x `height` that runs from blue to green, with pure red in its last column.
  static Ref<Texture2D> Strip(int width, int height) {
    const auto strip = New<Texture2D>(width, height);
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        const float share = static_cast<float>(x) / width;
        // Red appears in the last column alone, so reading red proves that the far end was hit. A
        // strip 1 wide is entirely red.
        strip->SetPixel(x, y, x == width - 1 ? Color{1, 0, 0, 1} : Color{0, share, 1 - share, 1});
      }
    }
    strip->Apply();
    return strip;
  }

  /// A colour slider 400 wide over the strip, with a swatch that follows it.
  Weak<ColorSlider> MakeColorSlider(const Ref<Texture2D>& strip, std::string_view direction) {
    const auto node = Spawn(fmt::format(R"({{"name": "Picker", "rect": {{"sizeDelta": [400, 40]}},
      "components": [{{"type": "RawImage"}}, {{"type": "ColorSlider", "selector": ".",
        "linkedImages": ["/Swatch"], "handleRect": "Area/Handle", "direction": "{}"}}],
      "children": [
        {{"name": "Area", "rect": {{"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          "children": [{{"name": "Handle", "rect": {{"sizeDelta": [8, 50]}},
                         "components": [{{"type": "Image", "color": "white"}}]}}]}},
        {{"name": "Swatch", "rect": {{"anchoredPosition": [0, 120], "sizeDelta": [100, 100]}},
          "components": [{{"type": "Image"}}]}}]}})",
                                        direction),
                            canvas);
    // The strip goes to two places: the RawImage shows it, while the slider reads colours from its
    // own `texture`.
    node->GetComponent<RawImage>()->SetTexture(strip);
    const auto slider = node->GetComponent<ColorSlider>();
    slider->texture = strip;
    return slider;
  }

  Weak<Transform> canvas;
};

TEST_F(SlidersTest, AColourSliderReadsItsStripAndFindsColoursOnIt) {
  auto slider = MakeColorSlider(Strip(256, 8), "LeftToRight");
  // No Apply follows, so these two pixels are seen by reading the texture's data, not the drawn
  // image. The first is in the middle row, which the value reads: 0.5 falls on column 128 and row
  // 4 of 8.
  slider->texture->SetPixel(128, 4, Color32{1, 2, 3, 255}.ToColor());
  slider->texture->SetPixel(77, 0, Color32{4, 5, 6, 255}.ToColor());
  slider->SetValue(0.5f);
  EXPECT_EQ(slider->GetColorHex(), "010203");
  // The far end reads the last column rather than one past it.
  slider->SetValue(1);
  EXPECT_EQ(slider->GetColorHex(), "FF0000");

  // The pixel in row 0 is found although the value reads row 4, so the search covers more than the
  // middle row. Column 77 of 256 maps to 77 / 255, which puts the last column at exactly 1. A
  // colour that is not on the strip raises an error naming it and leaves the value alone.
  RunLua(R"(
    local slider = Host.Stagehost.StageNode.Find("Picker"):GetComponent(Host.ColorSlider)
    slider.value = 0.3
    slider:SlideToSpecificColor("FF0000")
    assertEqual(slider.value, 1)
    assertError(function() slider:SlideToSpecificColor("123456") end, "123456")
    assertEqual(slider.value, 1)
    slider:SlideToSpecificColor("040506")
    assertNear(slider.value, 77 / 255, 1e-6))");
  EXPECT_EQ(StageNode::Find("Picker/Swatch")->GetComponent<Image>()->GetColor(),
            slider->GetColor());

  // In this direction the columns run backwards, so the red last column is at value 0.
  slider = MakeColorSlider(Strip(256, 8), "RightToLeft");
  slider->SlideToSpecificColor("FF0000");
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_EQ(slider->GetColorHex(), "FF0000");

  // A strip one pixel thick is read in its only row.
  slider = MakeColorSlider(Strip(1, 1), "BottomToTop");
  EXPECT_EQ(slider->GetColorHex(), "FF0000");
}

TEST_F(SlidersTest, ARandomColourIsOneOverAWholeNumber) {
  const auto slider = MakeColorSlider(Strip(100, 4), "LeftToRight");
  for (int i = 0; i < 200; ++i) {
    slider->RandomColor();
    // Values have the form 1 / n with n below the strip's width of 100. A value of 0 would give an
    // infinite inverse and fail the second check.
    const float inverse = 1 / slider->GetValue();
    EXPECT_NEAR(inverse, std::round(inverse), 1e-3);
    EXPECT_LT(inverse, 100);
  }
}

TEST_F(SlidersTest, DraggingAColourSliderColoursItsSwatch) {
  MakeColorSlider(Strip(256, 8), "LeftToRight");
  RunLua(R"(
    local slider = Host.Stagehost.StageNode.Find("Picker"):GetComponent(Host.ColorSlider)
    heard = ""
    slider.onPointerDown:Add(function() heard = heard .. "down " end)
    slider.onPointerUp:Add(function() heard = heard .. "up" end))");
  // The slider spans x = 120 to 520. The last move goes 40 past its right end, so the value stops
  // at 1 and the swatch turns red.
  Replay("press 200,240\nmove 360,240\nmove 560,240\nrelease");
  Step();
  EXPECT_EQ(EvalLua("heard").As<std::string>(), "down up");
  const kit::Picture picture = kit::Picture::OfScreen();
  EXPECT_THAT(picture.At(320, 360), IsColor("red"));
  // Both samples keep clear of the handle, which now covers 516 to 524. x = 500 is 95% of the way
  // along, near column 243, where green is about 242 and blue 13, within the tolerance of 16.
  EXPECT_THAT(picture.At(122, 240), IsColor("#0000FF", 16));
  EXPECT_THAT(picture.At(500, 240), IsColor("#00E619", 16));
}

class ArcSliderTest : public SlidersTest {
 protected:
  /// An arc slider at the middle of the screen, whose handle rests below the centre.
  Weak<ArcSlider> MakeArc(std::string_view members) {
    return Spawn(fmt::format(R"({{"name": "Arc", "rect": {{"sizeDelta": [300, 300]}},
      "components": [{{"type": "Image", "color": "#303030"}},
        {{"type": "ArcSlider", "handleButton": "Handle"{}}}],
      "children": [{{"name": "Handle", "rect": {{"anchoredPosition": [0, -80], "sizeDelta": [20, 20]}},
                     "components": [{{"type": "Image", "color": "yellow"}}]}}]}})",
                             members),
                 canvas)
        ->GetComponent<ArcSlider>();
  }

  /// Presses at that angle and distance from the centre, and reports whether it called back.
  bool PressAt(const Weak<ArcSlider>& arc, float degrees, float distance = 50) {
    called = false;
    // The callback captures the fixture and replaces the one from the previous press. `called` is
    // read while the button is still down, so it shows a call made on the press and not on the
    // release.
    arc->CallBack = [this] { called = true; };
    // Angles start at the left and rise clockwise: 0 is left of the centre, 90 above it and 180 to
    // the right. At 30 degrees and 50 away the point is (-43.30, 25).
    const float a = -distance * std::cos(degrees * scalar::kDegToRad);
    const float b = distance * std::sin(degrees * scalar::kDegToRad);
    Replay(fmt::format("move 300,100\nmove {},{}\npress {},{}\nwait 2", 320 + a, 240 + b, 320 + a,
                       240 + b));
    return called;
  }

  Vector3 Handle(const Weak<ArcSlider>& arc) {
    return arc->handleButton->GetTransform()->GetLocalPosition();
  }

  bool called = false;
};

TEST_F(ArcSliderTest, TheHandleFollowsThePointerAlongTheArc) {
  const auto arc = MakeArc("");
  Step();
  // The first frame moves the handle from its authored place to the arc's start, 30 degrees at
  // radius 50.
  EXPECT_NEAR(Handle(arc).x, -43.30f, 0.01);
  EXPECT_NEAR(Handle(arc).y, 25, 0.01);

  // The arc runs from 30 to 150 degrees, so the value is (148 - 30) / 120 = 0.9833. That is not
  // yet enough for the callback, while 149 degrees, at 0.9917, is. On release the handle returns
  // to its authored place.
  EXPECT_FALSE(PressAt(arc, 148));
  EXPECT_NEAR(arc->value, 0.9833f, 1e-4);
  Replay("release");
  EXPECT_EQ(Handle(arc), (Vector3{0, -80, 0}));

  arc->Refresh();
  EXPECT_TRUE(PressAt(arc, 149));
  EXPECT_NEAR(arc->value, 0.9917f, 1e-4);
  Step();
  const kit::Picture picture = kit::Picture::OfScreen();
  EXPECT_THAT(picture.At(320 + 43, 240 + 26), IsColor("yellow"));
  Replay("release");

  arc->Refresh();
  EXPECT_TRUE(PressAt(arc, 150));
  EXPECT_EQ(arc->value, 1);
  Replay("release");
  arc->Refresh();
  // 120 from the centre is still on the 300 x 300 image but too far out to take the handle, which
  // stays at the start.
  EXPECT_FALSE(PressAt(arc, 90, 120));
  EXPECT_EQ(Handle(arc), arc->ArcPoint(30));
  Replay("release");
}

TEST_F(ArcSliderTest, ScriptsCallTheStartStepAndThePerFrameStep) {
  const auto arc = MakeArc("");
  Step();
  // Update leaves the angle as written; Start brings -90 into range as 270, directly below the
  // centre, and takes over the new radius.
  RunLua(R"(
    local arc = Host.Stagehost.StageNode.Find("Arc"):GetComponent(Host.ArcSlider)
    arc.radius, arc.firstAngle = 80, -90
    arc:Update()
    assertEqual(arc.firstAngle, -90)
    arc:Start()
    assertEqual(arc.firstAngle, 270)
    arc:Update())");
  EXPECT_NEAR(Handle(arc).x, 0, 1e-3);
  EXPECT_NEAR(Handle(arc).y, -80, 1e-3);
  EXPECT_EQ(arc->circleRadius, 80);
  // Start stores the handle's place at the time of the call. This second Start therefore holds the
  // arc point from the first frame and not the authored (0, -80).
  EXPECT_NEAR(arc->handleButtonLocation.x, -43.30f, 0.01);
}

TEST_F(ArcSliderTest, AnArcThroughZeroSnapsOutOfItsGap) {
  const auto arc = MakeArc(R"(, "firstAngle": -60, "secondAngle": 60, "handleRadius": 20)");
  Step();
  EXPECT_EQ(arc->firstAngle, 300);
  // The arc runs from 300 through 0 to 60. An angle of 200 lies in the gap, 100 from one end and
  // 140 from the other, so the handle goes to 300.
  EXPECT_FALSE(PressAt(arc, 200));
  EXPECT_EQ(Handle(arc), arc->ArcPoint(300));
  Replay("release");
  arc->Refresh();
  // Too far for the handle to jump: 2 x 20 is less than the chord from 300 to 60 degrees.
  EXPECT_FALSE(PressAt(arc, 100));
  Replay("release");
  // The chord between the ends is 2 * 50 * sin(60) = 86.6 long. A handle radius of 50 reaches 100
  // and lets the handle jump it, where 20 reached only 40.
  RunLua(R"(
    local arc = Host.Stagehost.StageNode.Find("Arc"):GetComponent(Host.ArcSlider)
    arc.handleRadius = 50
    arc:Refresh()
    arc:AddAction(function() confirmed = true end))");
  const float a = -50 * std::cos(100 * scalar::kDegToRad);
  const float b = 50 * std::sin(100 * scalar::kDegToRad);
  // Sent directly and not through PressAt, which would assign CallBack after the script has added
  // its action.
  Replay(fmt::format("move 300,100\nmove {0},{1}\npress {0},{1}\nwait 2", 320 + a, 240 + b));
  EXPECT_TRUE(EvalLua("confirmed").As<bool>());
  EXPECT_EQ(Handle(arc), arc->ArcPoint(60));
  Replay("release");
  EXPECT_FALSE(PressAt(arc, 0, 10));
}

}  // namespace
}  // namespace ostrel::ui
