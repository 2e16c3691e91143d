/*
 * Checks that layout components settle sizes and positions at the moment they are expected to. The
 * fitter and rebuilder tests build a small tree under the canvas, change sizes, children or
 * settings, and read the result without running a frame. The follower test works on nodes of its
 * own and needs Step, since following and scale locking take effect as frames run.
 */
#include "engine/canvas/layout.h"

#include "engine/render/camera.h"
#include "kit/engine_test.h"
#include "ui/layout/layout_helpers.h"

namespace ostrel::ui {
namespace {

class LayoutTest : public kit::EngineTest {
 protected:
  // The canvas is spawned after the base class is set up, as the parent for the trees that the
  // layout tests build.
  void SetUp() override {
    EngineTest::SetUp();
    canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}]})")->GetTransform();
  }

  Weak<Transform> canvas;
};

TEST_F(LayoutTest, AnAdaptiveFitterKeepsTheItemsInViewStill) {
  std::string rows;
  for (int i = 0; i < 10; ++i) {
    rows += fmt::format(R"({}{{"name": "Row{}", "rect": {{}},
      "components": [{{"type": "LayoutElement"}}]}})",
                        i == 0 ? "" : ",", i);
  }
  Spawn(fmt::format(R"({{"name": "View", "rect": {{"sizeDelta": [300, 400]}}, "children": [
    {{"name": "List", "rect": {{"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                               "sizeDelta": [0, 0]}},
     "components": [{{"type": "VerticalLayoutGroup"}},
                    {{"type": "OstrelContentSizeFitter", "verticalFit": "PreferredSize"}}],
     "children": [{}]}}]}})",
                    rows),
        canvas);
  // The list is anchored and pivoted at its top, so its y is the distance scrolled and a change of
  // height extends it downwards.
  const auto list = StageNode::Find("View/List")->GetRectTransform();
  const auto row = [](int i) { return StageNode::Find(fmt::format("View/List/Row{}", i)); };
  // The first argument is the axis: 1 sets the height here, and 0 sets the width in the test
  // below.
  for (int i = 0; i < 10; ++i) row(i)->GetComponent<LayoutElement>()->SetPreferredSize(1, 100);
  const auto rebuild = [&] {
    Layout::ForceRebuildImmediate(*list);
    return list->GetAnchoredPosition().y;
  };
  EXPECT_EQ(rebuild(), 0);
  EXPECT_EQ(list->GetRect().height, 1000);
  // The view of 400 now shows 500 to 900 of the list, which is rows 5 to 8.
  list->SetAnchoredPosition({0, 500});
  EXPECT_EQ(rebuild(), 500);

  // Row 0 lies above the view and grows by 50, so the list has to move by 50 as well for the
  // visible rows to stay in place.
  row(0)->GetComponent<LayoutElement>()->SetPreferredSize(1, 150);
  EXPECT_EQ(rebuild(), 550);
  const Weak<StageNode> second = row(1);
  // A hidden row above the view takes its 100 away: 550 - 100 = 450. Row 9 lies below the view, so
  // hiding it leaves the offset alone, and destroying row 2 takes off another 100.
  second->SetActive(false);
  EXPECT_EQ(rebuild(), 450);
  row(9)->SetActive(false);
  EXPECT_EQ(rebuild(), 450);
  StageObject::DestroyImmediate(row(2));
  EXPECT_EQ(rebuild(), 350);

  const auto fitter = list->GetNode()->GetComponent<OstrelContentSizeFitter>();
  // Without a fit on this axis nothing is made up for: row 0 grows by 250 and the offset stays at
  // 350.
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::Unconstrained);
  row(0)->GetComponent<LayoutElement>()->SetPreferredSize(1, 400);
  EXPECT_EQ(rebuild(), 350);
  // The range is the view's top and bottom in the list's space, where y falls downwards: -350, and
  // 400 further down -750.
  EXPECT_EQ(OstrelContentSizeFitter::GetInterceptRange(*list, *fitter->GetViewport(), 1),
            (Vector2{-350, -750}));
  fitter->OnLog(1, true);
  const auto warnings = TakeConsole(Console::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // Nine rows are counted because row 2 was destroyed; the hidden rows 1 and 9 still count.
  EXPECT_THAT(warnings[0], testing::HasSubstr("\tCount: 9, Range: (-350 ~ -750)"));
  EXPECT_THAT(warnings[0], testing::HasSubstr("\t[Row0]  (inView: False, Pos: "));
}

TEST_F(LayoutTest, RebuildersLayOutAtOnce) {
  Spawn(R"({"name": "Outer", "rect": {},
    "components": [{"type": "HorizontalLayoutGroup", "childControlWidth": true},
                   {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"}],
    "children": [{"name": "Inner", "rect": {},
      "components": [{"type": "HorizontalLayoutGroup", "childControlWidth": true},
                     {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"},
                     {"type": "UILayoutAutoRebuilder"}, {"type": "UILayoutRebuilder"}]}]})",
        canvas);
  const auto inner = StageNode::Find("Outer/Inner");
  const auto outer = StageNode::Find("Outer")->GetRectTransform();
  const auto cell =
      Spawn(R"({"name": "Cell", "rect": {}, "components": [{"type": "LayoutElement"}]})");
  // The width is set before the cell joins Inner, so it is the change of parent that has to bring
  // about the layout. No frame runs before both widths are read.
  cell->GetComponent<LayoutElement>()->SetPreferredSize(0, 70);
  cell->GetTransform()->SetParent(inner->GetTransform(), false);
  EXPECT_EQ(inner->GetRectTransform()->GetRect().width, 70);
  EXPECT_EQ(outer->GetRect().width, 70);
  // RebuildLayout is called on Inner's component but restores Outer, since Outer is what the list
  // names.
  inner->GetComponent<UILayoutRebuilder>()->transLst = {outer};
  outer->SetSizeDelta({5, 5});
  RunLua(
      R"(Host.Stagehost.StageNode.Find("Outer/Inner"):GetComponent(Host.UILayoutRebuilder):RebuildLayout())");
  EXPECT_EQ(outer->GetRect().width, 70);
}

TEST_F(LayoutTest, AFollowerStaysOverItsTargetAndAScaleStaysLocked) {
  Spawn(R"({"name": "Eye", "transform": {"localPosition": [0, 0, -10]},
                              "components": [{"type": "Camera"}]})");
  const auto target = Spawn(R"({"name": "Target", "transform": {"localPosition": [1, 2, 0]}})");
  const auto follower = Spawn(R"({"name": "Follower", "components": [{"type": "UIFollowTarget",
    "FollowOffset": [0, 1, 0]}, {"type": "LockScale", "s": [2, 2, 2]}]})");
  const auto follow = follower->GetComponent<UIFollowTarget>();
  follow->FollowTarget = target->GetTransform();
  Step();
  // Without cameras the follower does not move, while the locked scale is applied all the same.
  EXPECT_EQ(follower->GetTransform()->GetPosition(), Vector3{});
  EXPECT_EQ(follower->GetTransform()->GetLocalScale(), (Vector3{2, 2, 2}));
  RunLua(R"(
    local follow = Host.Stagehost.StageNode.Find("Follower"):GetComponent(Host.UIFollowTarget)
    local eye = Host.Stagehost.StageNode.Find("Eye"):GetComponent(Host.Stagehost.Camera)
    follow.FollowTargetCamera = eye
    follow.UICamera = eye)");
  // The scale is disturbed by hand to show that the next frame sets it back to 2.
  follower->GetTransform()->SetLocalScale({1, 1, 1});
  Step();
  const Vector3 at = follower->GetTransform()->GetPosition();
  // The target at 1, 2 plus the offset of 0, 1 gives 1, 3.
  EXPECT_NEAR(at.x, 1, 1e-3);
  EXPECT_NEAR(at.y, 3, 1e-3);
  EXPECT_EQ(follower->GetTransform()->GetLocalScale(), (Vector3{2, 2, 2}));
}

}  // namespace
}  // namespace ostrel::ui
