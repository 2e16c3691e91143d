/*
 * Shows pictures on a canvas from resources and from a local web server, and checks what reaches
 * the screen through Gray, the two masks and the image components. Solid-coloured pictures let a
 * single pixel tell which one is shown. Show puts a node on a new canvas in the middle of the
 * screen, and PixelAt steps two frames before it reads, so changes made just before have been
 * drawn. Web pictures arrive at a time of their own, so those tests wait for a condition instead
 * of counting frames.
 */
#include "ui/pictures/pictures.h"

#include "engine/input/event_system.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/pixels.h"
#include "ui/pictures/gray.h"
#include "ui/pictures/masks.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;
using kit::Picture;

std::string SolidPng(Color color) {
  const auto texture = New<Texture2D>(8, 4);
  std::ranges::fill(texture->EditPixels(), Color32::Of(color));
  return texture->EncodeToPNG();
}

class PicturesTest : public kit::EngineTest {
 protected:
  /// The node lies in the middle of the screen, at (640, 360).
  Weak<StageNode> Show(std::string_view blueprint) {
    const auto canvas =
        Spawn(R"({"components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}]})");
    return Spawn(blueprint, canvas->GetTransform());
  }

  Color32 PixelAt(int x = 640) {
    Step(2);
    return Picture::OfScreen().At(x, 360);
  }
};

// Both sprites are set while the node is inactive, and only the last matters once it wakes. The
// second argument asks for the picture's own size, so sizeDelta becomes 8 by 4. With an empty path
// the image must draw nothing, not a plain white box.
TEST_F(PicturesTest, AnImageTakesItsLastSpriteWhenItWakesAndDrawsNothingWithout) {
  WriteResource("Blue.png", SolidPng({0, 0, 1}));
  const auto node = Show(R"({"active": false, "components": [{"type": "OstrelImage"}]})");
  const auto image = node->GetComponent<OstrelImage>();
  image->SetSprite("Missing/Missing", false, nullptr, false);
  image->SetSprite("Blue/Blue", true, nullptr, false);
  node->SetActive(true);
  EXPECT_THAT(PixelAt(), IsColor("blue"));
  EXPECT_EQ(node->GetRectTransform()->GetSizeDelta(), (Vector2{8, 4}));

  image->SetSprite("", false, nullptr, false);
  EXPECT_THAT(PixelAt(), IsColor("black"));
}

// The requests are Blue, Red, Blue. Red is no longer wanted when it comes, so its callback never
// runs. The first Blue matches the path wanted at the end, so two callbacks run and both see Blue.
TEST_F(PicturesTest, ALoadThatIsOvertakenIsDropped) {
  WriteResource("Red.png", SolidPng({1, 0, 0}));
  WriteResource("Blue.png", SolidPng({0, 0, 1}));
  Show(R"({"name": "It", "components": [{"type": "OstrelRawImage"}]})");
  RunLua(R"(
    local image = Host.Stagehost.StageNode.Find("It"):GetComponent(Host.OstrelRawImage)
    local shown = {}
    for _, path in ipairs{"Blue", "Red", "Blue"} do
      image:SetTexture(path, false, function(it) shown[#shown + 1] = it.mainTexture.name end, false)
    end
    wait(10)
    assertEqual(table.concat(shown, " "), "Blue Blue")
  )");
  EXPECT_THAT(PixelAt(), IsColor("blue"));
}

TEST_F(PicturesTest, ARawImageHoldsAWebPictureWhileItShowsIt) {
  kit::HttpTestServer server;
  server.Serve("/a", SolidPng({1, 0, 0}));
  const auto image =
      Show(R"({"components": [{"type": "OstrelRawImage"}]})")->GetComponent<OstrelRawImage>();
  // substr(4) cuts off "http" so that the scheme can be put back in capitals: an address must be
  // known as one whatever its case.
  image->SetTexture("HTTP" + server.Url("/a").substr(4), false, nullptr, false);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(image->GetTexture()); }));
  EXPECT_THAT(PixelAt(), IsColor("red"));

  const Ref<Texture> texture = image->GetTexture();
  // The width is not that of the served picture, which is 8 wide. In the next test the node is 8
  // by 4 and the width is 8.
  EXPECT_EQ(texture->GetWidth(), 100);
  StageObject::DestroyImmediate(image->GetNode());
  // The Ref turns empty although this test still has it: only the image that showed the picture
  // was keeping it alive.
  EXPECT_FALSE(texture);
}

// An image that is given another address shows nothing until that picture comes: never the
// picture that it let go of, which is destroyed once nobody holds it.
TEST_F(PicturesTest, ARawImageGivenAnotherAddressHoldsNoDeadPicture) {
  kit::HttpTestServer server;
  server.Serve("/a", SolidPng({1, 0, 0}));
  server.Serve("/b", SolidPng({0, 0, 1}));
  const kit::Gate late = server.NewGate();
  // The server holds back "/b" until the gate opens, which gives the script time to see that the
  // texture is nil both at once and some frames later.
  server.Inject("/b", {.stall = late});
  Show(
      R"({"name": "It", "rect": {"sizeDelta": [8, 4]}, "components": [{"type": "OstrelRawImage"}]})");
  RunLua(fmt::format(R"(
    image = Host.Stagehost.StageNode.Find("It"):GetComponent(Host.OstrelRawImage)
    image:SetTexture("{}")
    waitUntil(function() return image.texture end)
    assertEqual(image.texture.width, 8)
    image:SetTexture("{}")
    assertEqual(image.texture, nil)
    wait(3)
    assertEqual(image.texture, nil)
  )",
                     server.Url("/a"), server.Url("/b")));
  late.Open();
  RunLua("waitUntil(function() return image.texture end) assertEqual(image.texture.width, 8)");
  // Both pictures give a width of 8, so only the colour proves that the second one came.
  EXPECT_THAT(PixelAt(), IsColor("blue"));
}

TEST_F(PicturesTest, GrayGreysWhatComesAndRestoresWhatGoes) {
  WriteResource("Red.png", SolidPng({1, 0, 0}));
  const Weak<StageNode> node = Show(R"({"components": [{"type": "Gray"}]})");
  const std::string child =
      R"({"components": [{"type": "Image", "sprite": "Red.png", "color": "yellow"}]})";
  const auto early = Spawn(child, node->GetTransform())->GetComponent<Image>();
  const Color32 grey = PixelAt();
  // Equal channels alone would also fit black, so the grey must be brighter than 30 as well.
  EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r > 30);

  const auto late = Spawn(child, node->GetTransform())->GetComponent<Image>();
  // A child that joins later is greyed as it is added, without a frame in between.
  EXPECT_EQ(Color32::Of(late->GetColor()), Graphic::kGreyMarker);
  // One child leaves its Gray parent and the other loses the Gray itself; both must have their
  // yellow back, "FFFF00FF" twice in the joined text.
  late->GetTransform()->SetParent(nullptr);
  StageObject::DestroyImmediate(node->GetComponent<Gray>());
  EXPECT_EQ(early->GetColor().ToHex() + late->GetColor().ToHex(), "FFFF00FFFFFF00FF");
}

// The numbers fit a right edge at x 690 with the 40 pixels of fade inside it: full at 640, about
// half at 670, nothing at 695. A negative mSoftY must not dim the middle row. The large image is
// no raycast target, so it does not count in the hits below.
TEST_F(PicturesTest, MasksFadeAtTheirEdgesAndFilterPointers) {
  Show(R"({"components": [{"type": "OstrelMaskRange", "mSoftX": 40, "mSoftY": -5}], "rect": {},
           "children": [{"rect": {"sizeDelta": [400, 400]},
                         "components": [{"type": "Image", "raycastTarget": false}]}]})");
  EXPECT_THAT(PixelAt(640), IsColor("white"));
  EXPECT_NEAR(PixelAt(670).r, 128, 30);
  EXPECT_THAT(PixelAt(695), IsColor("black"));

  Show(
      R"({"rect": {"sizeDelta": [100, 60]}, "components": [{"type": "OstrelMask"}, {"type": "CircleCollider2D"}]})")
      ->GetComponent<OstrelMask>()
      ->Init();
  Step();
  // Both points lie inside the rectangle of 100 by 60, which ends at x 690. A circle of radius 30
  // ends at 670, so 665 is hit and 675 is filtered out.
  EXPECT_EQ(EventSystem::GetCurrent()->RaycastAll({665, 360}).size(), 1u);
  EXPECT_EQ(EventSystem::GetCurrent()->RaycastAll({675, 360}).size(), 0u);
}

}  // namespace
}  // namespace ostrel::ui
