/*
 * Captures the screen through a hook written in Lua and checks the pictures by their size and
 * pixels and by the order in which requests complete. A capture without the UI has a black right
 * half, one with it a red right half. The widget and the cache hold temporary render textures, so
 * the number in use tells whether replaced or abandoned pictures have been given back.
 */
#include "engine/canvas/image.h"
#include "presentation/capture/image_blur_tool.h"
#include "presentation/capture/screenshots_manager.h"
#include "presentation/rendering/stage_fixture.h"

namespace ostrel::presentation {
namespace {

/// The left half of the scene is white, and the UI covers the right half in red.
class CaptureTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    Spawn(R"({"transform": {"localScale": [8, 8, 1]}, "components": [{"type": "MeshRenderer",
      "mesh": "Square.mesh", "sharedMaterial": {"shader": "Shader/Unlit/Default.shader"}}]})");
    widget =
        Spawn(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"rect": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       "components": [{"type": "Image", "color": "#FF0000"}]},
      {"name": "Backdrop", "rect": {"sizeDelta": [0, 0]}, "components": [{"type": "RawImage"}]}]})")
            ->GetComponentInChildren<RawImage>();
    // "shots", "widget", "grabs" and "hook" are globals, so the chunks of the tests can use them.
    // The hook draws and calls "done" at once, so a capture that completes later was not held up
    // by it.
    RunLua(R"(
      local S = Host.Stagehost
      Host.ScreenShotsByOmnirenderManage.InitSingleton(true)
      shots = Host.ScreenShotsByOmnirenderManage.Instance
      widget = S.StageNode.Find("Backdrop"):GetComponent(S.RawImage)
      grabs = 0
      local function grab(withUI)
        return function(_, texture, done)
          grabs = grabs + 1
          S.Graphics.DrawFrame(texture, withUI)
          done(texture)
        end
      end
      hook = {Shot = grab(false), ShotContainUI = grab(true), ShotResult = function() end}
      shots:SetSceenShot(hook)
      wait(1)
    )");
  }

  static ScreenShotsByOmnirenderManage& Shots() {
    return *ScreenShotsByOmnirenderManage::Instance();
  }
  Picture Shown() const { return Picture(Cast<RenderTexture>(widget->GetTexture())->ReadPixels()); }
  static int TexturesInUse() { return RenderTexture::GetTemporariesInUse(); }

  Weak<RawImage> widget;
};

TEST_F(CaptureTest, AWidgetGetsAQuarterSizePictureWithOrWithoutBlurAndUI) {
  RunLua(R"(
    local done = false
    shots:SetRawImageByTempCaptured(131, 64, widget, function() done = true end)
    assert(not done)
    waitUntil(function() return done end)
  )");
  const Picture blurred = Shown();
  // 131 / 4 = 32.75 is cut to 32, which puts the edge at x = 16. The blur shows next to it, at 17,
  // and does not reach the two ends.
  EXPECT_EQ(blurred.Width(), 32);
  EXPECT_THAT(blurred.At(0, 8), IsColor("#FFFFFF"));
  EXPECT_THAT(blurred.At(17, 8), IsColor("#515151", 15));
  EXPECT_THAT(blurred.At(31, 8), IsColor("#000000"));

  RunLua("shots:SetRawImageByTempCapturedUI(128, 64, false, widget) wait(2)");
  EXPECT_THAT(Shown().At(15, 8), IsColor("#FFFFFF"));
  EXPECT_THAT(Shown().At(16, 8), IsColor("#FF0000"));
  // The blurred picture went back when this one replaced it; destroying the widget returns the
  // last.
  EXPECT_EQ(TexturesInUse(), 1);
  StageObject::DestroyImmediate(widget->GetNode());
  EXPECT_EQ(TexturesInUse(), 0);
}

TEST_F(CaptureTest, CapturesIntoABusyHolderEachCompleteWithTheirOwnPicture) {
  std::vector<int> widths;
  // The widths become 32, 16 and 1, since 2 / 4 would leave 0. The six requests are made before a
  // frame passes, and each width appears twice, once from the widget and once from the cache.
  for (const int width : {128, 64, 2}) {
    Shots().SetRawImageByTempCaptured(width, 64, width == 64, widget,
                                      [&] { widths.push_back(widget->GetTexture()->GetWidth()); });
    Shots().CacheCapture(width, 64, [&] {
      widths.push_back(Shots().GetOrCreateScerrnShotItem(false, false)->Get()->GetWidth());
    });
  }
  Step(2);
  EXPECT_THAT(widths, testing::ElementsAre(32, 32, 16, 16, 1, 1));
  EXPECT_EQ(TexturesInUse(), 2);

  // The widget and the manager go while this capture is still pending, and its texture must go
  // back too.
  Shots().SetRawImageByTempCaptured(128, 64, true, widget, {});
  StageObject::DestroyImmediate(widget->GetNode());
  Shots().Destroy();
  Step(2);
  EXPECT_EQ(TexturesInUse(), 0);
}

TEST_F(CaptureTest, TheCacheIsCapturedOnceAndNothingHappensWithoutAHook) {
  // Without a hook or without a widget the callback runs at once and no picture is set, which
  // makes the first 4. After that two cache requests share one grab, yet the widget gets another
  // texture the second time.
  RunLua(R"(
    local done = 0
    local function count() done = done + 1 end
    shots:SetSceenShot(nil)
    shots:SetRawImageByCacheCaptured(128, 64, widget, count)
    shots:SetRawImageByTempCaptured(128, 64, true, widget, count)
    shots:BlurRawImageUIProgressive(128, 64, widget, count, 3, 1)
    shots:SetSceenShot(hook)
    shots:SetRawImageByTempCapturedUI(128, 64, true, nil, count)
    assertEqual(done, 4)
    assertEqual(widget.texture, nil)

    shots:SetRawImageByCacheCaptured(128, 64, widget, count)
    wait(2)
    local first = widget.texture
    shots:SetRawImageByCacheCaptured(128, 64, widget, count)
    assert(done == 6 and grabs == 1 and widget.texture ~= first)
  )");
  EXPECT_THAT(Shown().At(0, 8), IsColor("#FFFFFF"));
  EXPECT_EQ(TexturesInUse(), 2);
}

TEST_F(CaptureTest, AProgressiveBlurAdvancesWithTimeAndKeepsTheOldPictureUntilItShows) {
  ImageBlurTool::LoadMaterial();
  widget->SetMaterial(ImageBlurTool::ImageBlurMaterial);
  const auto fade = [] { return ImageBlurTool::ImageBlurMaterial->GetFloat("_Fade"); };
  int shown = 0;
  Shots().BlurRawImageUIProgressive(128, 64, widget, [&] { ++shown; }, 10, 1);
  Step();
  EXPECT_EQ(shown, 1);
  // The blur goes in ten parts over 1 s: one part is done at the first step, five after a further
  // 0.45 s.
  EXPECT_FLOAT_EQ(fade(), 0.1f);
  EXPECT_THAT(Shown().At(68, 8), IsColor("#FF0000"));
  StepSeconds(0.45);
  EXPECT_FLOAT_EQ(fade(), 0.5f);
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(fade(), 1);
  // x = 68 lies just right of the edge at 64: pure red at first, mixed with some white once the
  // blur is full.
  EXPECT_THAT(Shown().At(68, 8), IsColor("#FF2828", 15));
  EXPECT_EQ(TexturesInUse(), 1);

  Shots().BlurRawImageUIProgressive(128, 64, widget, [&] { ++shown; }, 3, 0);
  // The old picture is held until the new one shows, so there are two for a moment. With a time of
  // 0 the fade is full at the first step.
  EXPECT_EQ(TexturesInUse(), 2);
  Step();
  EXPECT_EQ(shown, 2);
  EXPECT_FLOAT_EQ(fade(), 1);
  EXPECT_EQ(TexturesInUse(), 1);

  // The widget's sizeDelta was zero until here; now the screen has to show the picture itself.
  widget->GetRectTransform()->SetSizeDelta({128, 64});
  Step();
  EXPECT_THAT(Picture::OfScreen().At(68, 8), IsColor(Shown().At(68, 8)));
}

}  // namespace
}  // namespace ostrel::presentation
