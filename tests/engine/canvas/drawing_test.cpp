/*
 * Builds small canvases from rectangles and JSON components, draws them and checks pixel colours
 * and counts, with raycasts and draw calls where pixels can't tell. The screen starts at 200 by
 * 100 with y pointing up, and a child's rectangle is measured from its parent's lower left corner.
 * Exact counts work because shapes are plain colours on whole pixels over black. Most tests change
 * one property at a time and draw again, so a later check depends on the state left by the earlier
 * ones.
 */
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/image.h"
#include "engine/canvas/immediate_gui.h"
#include "engine/canvas/rect_mask.h"
#include "engine/canvas/rect_utility.h"
#include "engine/device/screen.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "kit/canvas_test.h"

namespace ostrel {
namespace {

using kit::IsColor;
using Drawing = kit::CanvasTest;

/// Fails with the mesh half reworked.
class BreakingModifier : public UIBehaviour, public IMeshModifier {
  OSTREL_CLASS(BreakingModifier, UIBehaviour, "")

 public:
  void ModifyMesh(MeshBuilder& mesh) override {
    // The bad triangle goes in before the throw, so drawing the half-finished mesh would use an
    // index far beyond a plain image's few vertices.
    mesh.AddTriangle(0, 1, 1000);
    Throw(ErrorKind::Application, "the modifier fails");
  }
};

void BreakingModifier::Describe(TypeBuilder<BreakingModifier>&) {}

constexpr auto kRed = R"({"type": "Image", "color": "#FF0000"})";
constexpr auto kGreen = R"({"type": "Image", "color": "#00FF00"})";
constexpr auto kBlue = R"({"type": "Image", "color": "#0000FF"})";

TEST_F(Drawing, FollowsTheHierarchyAsItChanges) {
  const auto red = Add("Red", {0, 0, 40, 40}, kRed);
  const auto green = Add("Green", {20, 0, 40, 40}, kGreen);
  // x = 30 lies in the overlap of Red (0 to 40) and Green (20 to 60), so this pixel shows which
  // one is drawn last. The single draw call means both images share a batch.
  EXPECT_THAT(Draw().At(30, 10), IsColor("#00FF00"));
  EXPECT_EQ(Graphics::GetDrawCalls(), 1);

  red->GetTransform()->SetAsLastSibling();
  EXPECT_THAT(Draw().At(30, 10), IsColor("#FF0000"));
  EXPECT_EQ(red->GetComponent<Image>()->GetDepth(), 1);

  red->GetRectTransform()->SetAnchoredPosition({100, 0});
  green->GetComponent<Image>()->SetColor({0, 0, 1, 1});
  EXPECT_THAT(Draw().At(30, 10), IsColor("#0000FF"));
  EXPECT_THAT(Draw().At(110, 10), IsColor("#FF0000"));

  StageObject::DestroyImmediate(red);
  green->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(kit::Picture::OfScreen().Count(IsColor("#000000")), 200 * 100);
}

TEST_F(Drawing, AGraphicWhoseMeshFailsShowsNothingAndTheRestIsDrawn) {
  Add("Red", {0, 0, 40, 40}, kRed);
  Add("Green", {60, 0, 40, 40}, kGreen)->AddComponent<BreakingModifier>();
  const kit::Picture picture = Draw();
  EXPECT_THAT(picture.At(10, 10), IsColor("#FF0000"));
  // The failing graphic leaves its area black, while the error is only reported and doesn't stop
  // the drawing of Red.
  EXPECT_THAT(picture.At(70, 10), IsColor("#000000"));
  ExpectError("the modifier fails");
}

TEST_F(Drawing, NestedCanvasesSortAndHide) {
  const auto mask = Add("Mask", {0, 0, 20, 20}, R"({"type": "RectMask"})");
  const auto nested = Add("Nested", {0, 0, 40, 40}, kRed, mask)->AddComponent<Canvas>();
  Add("Green", {10, 0, 40, 40}, kGreen);
  nested->SetSortingOrder(5);
  // A sorting order without override has no effect: the nested canvas stays at its place in the
  // hierarchy, below Green and clipped to the 20 by 20 mask.
  EXPECT_THAT(Draw().At(15, 10), IsColor("#00FF00"));
  EXPECT_THAT(Draw().At(5, 30), IsColor("#000000"));
  // Red belongs to the nested canvas, which leaves only Green in the outer one's list.
  EXPECT_EQ(canvas->GetGraphics().size(), 1u);

  nested->SetOverrideSorting(true);
  // Overriding the sorting lifts Red above Green and also takes it out of the parent's mask, so
  // its full 40 by 40 shows. Registering it with the mask by hand brings the clipping back.
  EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 40 * 40);
  mask->GetComponent<RectMask>()->AddClippable(*nested->GetComponent<Image>());
  EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 20 * 20);
  nested->SetSortingOrder(-1);
  EXPECT_THAT(Draw().At(15, 10), IsColor("#00FF00"));

  canvas->SetEnabled(false);
  // Disabling the outer canvas hides the nested one too, even while that one overrides its
  // sorting.
  EXPECT_EQ(Draw().Count(IsColor("#000000")), 200 * 100);
}

TEST_F(Drawing, MasksIntersectAndGroupsMultiply) {
  constexpr auto kBoth = R"({"type": "RectMask"}, {"type": "CanvasGroup", "alpha": 0.5})";
  const auto outer = Add("Outer", {10, 10, 40, 40}, kBoth);
  const auto inner = Add("Inner", {20, 30, 40, 40}, kBoth, outer);
  const auto image = Add("Image", {-50, -50, 200, 200}, kRed, inner)->GetComponent<Image>();
  // Outer spans 10 to 50 on both axes; Inner starts at (30, 40), so the masks share 20 by 10
  // pixels. The alphas multiply to 0.25, and 0.25 * 255 rounds to 0x40.
  EXPECT_EQ(Draw().Count(IsColor("#400000")), 20 * 10);
  EXPECT_TRUE(image->Raycast({35, 45}, nullptr));
  // Inside Inner but right of Outer's edge at 50: a ray is cut off by the masks just as pixels
  // are.
  EXPECT_FALSE(image->Raycast({55, 45}, nullptr));

  outer->GetComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  EXPECT_FALSE(image->Raycast({35, 45}, nullptr));
  // Ignoring parent groups drops both Outer's raycast block and its alpha, so red rises to 0x80.
  // The masks are not groups and still cut to the same 200 pixels.
  inner->GetComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
  EXPECT_TRUE(image->Raycast({35, 45}, nullptr));
  EXPECT_EQ(Draw().Count(IsColor("#800000")), 20 * 10);

  inner->GetComponent<CanvasGroup>()->SetAlpha(0);
  EXPECT_THAT(Draw().At(35, 45), IsColor("#000000"));
  // A fully transparent graphic is skipped, not drawn invisibly.
  EXPECT_EQ(Graphics::GetDrawCalls(), 0);
}

TEST_F(Drawing, ScalesAndFollowsItsCamera) {
  const auto scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // Expand takes the smaller of the two ratios: 200 / 50 = 4 and 100 / 50 = 2 give a scale of 2,
  // so Red covers {20, 20, 40, 20} on screen.
  scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  scaler->referenceResolution = {50, 50};
  const auto rect = Add("Red", {10, 10, 20, 10}, kRed)->GetRectTransform();
  const auto camera = StageNode::Create("Camera")->AddComponent<Camera>();
  // An odd position and rotation make sure that the canvas really follows the camera; at the
  // origin a canvas that stayed put could pass.
  camera->GetTransform()->SetPosition({3, 4, 5});
  camera->GetTransform()->SetEulerAngles({10, 70, 0});

  for (RenderMode mode : {RenderMode::ScreenSpaceOverlay, RenderMode::ScreenSpaceCamera}) {
    for (bool orthographic : {false, true}) {
      camera->orthographic = orthographic;
      canvas->SetRenderMode(mode);
      canvas->SetWorldCamera(camera);
      EXPECT_EQ(Draw().Count(IsColor("#FF0000"), {20, 20, 40, 20}), 40 * 20);
      // Equal counts inside the expected rectangle and on the whole screen rule out stray pixels.
      EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 40 * 20);
      Vector2 local;
      ASSERT_TRUE(
          RectUtility::ScreenPointToLocalPoint(*rect, {30, 24}, canvas->GetEventCamera(), local));
      // Screen point (30, 24) divided by the scale 2 is (15, 12), less Red's corner (10, 10) is
      // (5, 2).
      EXPECT_LT(Vector2::Distance(local, {5, 2}), 0.01f);
    }
  }
  Screen::SetResolution(400, 400);
  // Both ratios are now 400 / 50 = 8, so 20 by 10 becomes 160 by 80.
  EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 160 * 80);
}

TEST_F(Drawing, SlicedBordersKeepTheirSize) {
  const auto texture = New<Texture2D>(6, 6);
  texture->filterMode = FilterMode::Point;
  for (int i = 0; i < 36; ++i) {
    // Columns 2 and 3 of rows 2 and 3 are green: a 2 by 2 centre inside a red border two pixels
    // wide.
    const bool inside = i % 6 / 2 == 1 && i / 12 == 1;
    texture->SetPixel(i % 6, i / 6, inside ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
  }
  texture->Apply();
  const auto sprite = Sprite::Create(texture, {0, 0, 6, 6});
  sprite->border = {2, 2, 2, 2};
  const auto image = Add("Box", {0, 0, 60, 30}, R"({"type": "Image"})")->GetComponent<Image>();
  image->SetSprite(sprite);
  // A simple image stretches evenly, so green is a third of each side. Preserving the aspect
  // shrinks the drawn area to 30 by 30, hence 10 by 10.
  EXPECT_EQ(Draw().Count(IsColor("#00FF00")), 20 * 10);
  image->SetPreserveAspect(true);
  EXPECT_EQ(Draw().Count(IsColor("#00FF00")), 10 * 10);
  image->SetImageType(Image::ImageType::Sliced);
  // Slicing uses the full 60 by 30 again, despite the preserved aspect, and takes 2 pixels of
  // border off each side.
  EXPECT_EQ(Draw().Count(IsColor("#00FF00")), 56 * 26);
  image->SetNativeSize();
  // At the native 6 by 6, 36 pixels less the 4 green ones are red.
  EXPECT_EQ(Draw().Count(IsColor("#FF0000")), 32);
}

TEST_F(Drawing, FillsCoverTheirShare) {
  using enum Image::FillMethod;
  const auto image = Add("Fill", {0, 0, 80, 80}, kRed)->GetComponent<Image>();
  image->SetImageType(Image::ImageType::Filled);
  const struct {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    // The one area expected to be red, for instance the top 20 rows for a vertical quarter from
    // origin 1. The last case passes 7 as the amount and expects the same as 1, a full image.
    Rect filled;
  } cases[] = {
      {Horizontal, 0, true, 0.25f, {0, 0, 20, 80}},  {Vertical, 1, true, 0.25f, {0, 60, 80, 20}},
      {Radial360, 2, true, 0.25f, {40, 40, 40, 40}}, {Radial360, 0, false, 0.5f, {40, 0, 40, 80}},
      {Radial180, 0, true, 0.5f, {0, 0, 40, 80}},    {Radial180, 1, false, 0.5f, {0, 0, 80, 40}},
      {Radial90, 3, true, 7, {0, 0, 80, 80}},
  };
  for (const auto& fill : cases) {
    image->SetFillMethod(fill.method);
    image->SetFillOrigin(fill.origin);
    image->SetFillClockwise(fill.clockwise);
    image->SetFillAmount(fill.amount);
    const kit::Picture picture = Draw();
    EXPECT_EQ(picture.Count(IsColor("#FF0000")), fill.filled.width * fill.filled.height);
    // The total matches the area and lies wholly inside it, which together fix the exact shape.
    EXPECT_EQ(picture.Count(IsColor("#FF0000"), fill.filled), picture.Count(IsColor("#FF0000")));
  }
}

TEST_F(Drawing, ShadowsGreysAndFades) {
  const auto texture = New<Texture2D>(1, 1);
  texture->SetPixel(0, 0, {0, 1, 0, 1});
  const auto raw = Add("Raw", {10, 10, 20, 20}, R"({"type": "RawImage"},
      {"type": "Shadow", "effectColor": "#808080", "effectDistance": [5, -5]})")
                       ->GetComponent<RawImage>();
  raw->SetTexture(texture);
  EXPECT_THAT(Draw().At(25, 15), IsColor("#00FF00"));
  // Only the shadow, shifted by (5, -5), reaches this point. Its grey multiplies the texture's
  // green, giving half green and not grey.
  EXPECT_THAT(Draw().At(32, 7), IsColor("#008000"));

  raw->SetColor(Graphic::kGreyMarker.ToColor());
  // As the colour, the marker switches to greyscale; as the tint below, the same value is a plain
  // factor that takes green from FF to FE.
  EXPECT_THAT(Draw().At(12, 25), IsColor("#959595"));
  raw->SetColor(Color::White());
  raw->SetTint(Graphic::kGreyMarker.ToColor());
  EXPECT_THAT(Draw().At(12, 25), IsColor("#00FE00"));

  raw->CrossFadeAlpha(0, 1, true);
  Step(29);
  // Halfway through the one-second fade, FE over black becomes 7F. Deactivating the node then
  // jumps to the fade's target instead of freezing it there.
  EXPECT_THAT(Draw().At(12, 25), IsColor("#007F00"));
  raw->GetNode()->SetActive(false);
  EXPECT_EQ(raw->GetTint().a, 0);
}

TEST_F(Drawing, ACopyLooksTheSameAndScriptsDriveIt) {
  const auto blue = Add("Blue", {0, 0, 10, 10}, kBlue);
  RunLua(R"(
    local S = Host.Stagehost
    local blue = S.StageNode.Find("Blue")
    local copy = S.StageObject.Instantiate(blue, blue.transform.parent)
    copy.transform.anchoredPosition = S.Vector2(50, 0)
    local image = blue:GetComponent(S.Image)
    image.type = S.Image.ImageType.Filled
    image.fillAmount = 0.5
    local hit, point = S.RectUtility.ScreenPointToLocalPoint(copy.transform, S.Vector2(53, 4), nil)
    assert(hit and point.x == 3)
  )");
  // The copy keeps its 10 * 10 pixels and the half-filled original has 50: changes made after
  // copying don't reach the copy.
  EXPECT_EQ(Draw().Count(IsColor("#0000FF")), 150);
}

TEST_F(Drawing, ImmediateButtonsClickOnRelease) {
  Add("Blue", {0, 0, 200, 100}, kBlue);
  // The input is fed before the step so that the GUI calls after it see this frame's pointer. GUI
  // rectangles count y from the top, so pointer y = 90 is 10 below the top edge and hits the
  // button.
  const auto frame = [&](Vector2 pointer, bool down) {
    InputFeed::MoveMouse(pointer);
    InputFeed::MouseButton(0, down);
    Step();
    GUI::Label({100, 0, 100, 30}, "a", {20, {1, 0, 0, 1}});
    return GUI::Button({0, 0, 50, 20}, "ok");
  };
  EXPECT_FALSE(frame({10, 90}, true));
  EXPECT_TRUE(frame({12, 90}, false));
  // Pressing outside and releasing over the button is no click; both have to happen on it.
  EXPECT_FALSE(frame({10, 10}, true));
  EXPECT_FALSE(frame({10, 90}, false));
  EXPECT_EQ(kit::Picture::OfScreen().Count(IsColor("#FF0000"), {101, 84, 8, 14}), 8 * 14);
  // With no GUI calls for this frame the label and button are gone, and the blue image covers the
  // screen again.
  EXPECT_EQ(Draw().Count(IsColor("#0000FF")), 200 * 100);
}

}  // namespace
}  // namespace ostrel
