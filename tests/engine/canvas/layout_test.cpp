/*
 * Checks where layout groups, fitters and grids put their children, comparing placements as text
 * in the parent's space with y pointing up. Most changes only mark a layout for rebuilding, so a
 * Step comes before the check. The aspect fitter tests read the result without one, and one test
 * forces a rebuild directly.
 */
#include "engine/canvas/layout_group.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/text.h"
#include "kit/canvas_test.h"

namespace ostrel {
namespace {

class Layouts : public kit::CanvasTest {
 protected:
  /// In the space of its parent.
  static std::string Place(const Weak<StageNode>& node) {
    const Rect rect =
        RectUtility::BoundsIn(*node->GetTransform()->GetParent(), *node->GetRectTransform());
    // One string shows all four numbers when a check fails, and the g format hides tiny rounding
    // errors by keeping six significant digits.
    return fmt::format("{:g} {:g} {:g} {:g}", rect.x, rect.y, rect.width, rect.height);
  }
};

TEST_F(Layouts, ARowSharesItsRoom) {
  const auto row = Add("Row", {0, 0, 200, 50}, R"({"type": "HorizontalLayoutGroup",
      "padding": [10, 20, 5, 5], "spacing": 10, "childAlignment": "MiddleRight",
      "childControlWidth": true, "childForceExpandWidth": false})");
  const auto a = Add("A", {0, 0, 1, 20},
                     R"({"type": "LayoutElement", "minWidth": 20, "preferredWidth": 60})", row);
  const auto b = Add("B", {0, 0, 1, 10}, R"({"type": "LayoutElement", "preferredWidth": 40})", row);
  const auto c = Add("C", {1, 2, 3, 4}, R"({"type": "LayoutElement", "ignoreLayout": true})", row);
  Step();
  // Padding leaves 170 of the 200 units; 60 + 10 + 40 are used, so the right-aligned row starts at
  // 10 + 60 = 70. Vertically, A is centred in the 40 units between the paddings: 5 + 10 = 15.
  EXPECT_EQ(Place(a), "70 15 60 20");
  EXPECT_EQ(Place(b), "140 20 40 10");
  EXPECT_EQ(Place(c), "1 2 3 4");

  b->GetComponent<LayoutElement>()->SetFlexibleSize(0, 1);
  Step();
  // B's flexible width takes the 60 spare units, leaving nothing to align.
  EXPECT_EQ(Place(b), "80 20 100 10");

  row->GetRectTransform()->SetSizeDelta({100, 50});
  Step();
  // Only 60 units remain for widths, halfway between the minimum sum 20 and the preferred sum 100.
  // So A gets 20 + 40 / 2 = 40 and B gets 20.
  EXPECT_EQ(Place(a), "10 15 40 20");
  EXPECT_EQ(Place(b), "60 20 20 10");
}

TEST_F(Layouts, AFittedColumnFollowsWrappedTextWithinAFrame) {
  constexpr auto kColumn = R"({"type": "VerticalLayoutGroup", "spacing": 5,
      "childControlWidth": true, "childControlHeight": true},
      {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"})";
  const auto outer = Add("Outer", {0, 0, 50, 1}, kColumn);
  const auto inner = Add("Inner", {}, kColumn, outer);
  const auto text = Add("Text", {}, R"({"type": "Text", "fontSize": 20, "text": "one"})", inner);
  const auto last = Add("Last", {}, R"({"type": "LayoutElement", "minHeight": 7})", outer);
  Step();
  // The height is 20 + 5 + 7 = 32, so the inner column at the top begins at y = 12. One step has
  // to settle both nested fitters.
  EXPECT_EQ(Place(outer->GetTransform()->GetChild(0)->GetNode()), "0 12 50 20");

  text->GetComponent<Text>()->SetText("one two three");
  Step();
  // Three wrapped lines make 60, plus 5 and 7. Once the last child is inactive, its spacing goes
  // too and 60 remains.
  EXPECT_EQ(outer->GetRectTransform()->GetRect().height, 72);
  EXPECT_EQ(text->GetComponent<Text>()->GetTextGenerator().Lines().size(), 3u);

  last->SetActive(false);
  Layout::ForceRebuildImmediate(*outer->GetRectTransform());
  EXPECT_EQ(outer->GetRectTransform()->GetRect().height, 60);
}

TEST_F(Layouts, AGroupNoticesBareChildren) {
  const auto column = Add("Column", {0, 0, 50, 100},
                          R"({"type": "VerticalLayoutGroup", "childForceExpandHeight": false})");
  const auto first = Add("First", {0, 0, 10, 10}, "", column);
  const auto second = Add("Second", {0, 0, 10, 10}, "", column);
  Step();
  // No component on the child reports this change; the group itself has to notice it. The second
  // child then sits at 100 - 30 - 10 = 60.
  first->GetRectTransform()->SetSizeDelta({10, 30});
  Step();
  EXPECT_EQ(Place(second), "0 60 10 10");
  first->SetActive(false);
  Step();
  EXPECT_EQ(Place(second), "0 90 10 10");
}

TEST_F(Layouts, AGridWrapsFromItsCorner) {
  const auto node = Add("Grid", {0, 0, 70, 1}, R"(
      {"type": "GridLayoutGroup", "cellSize": [20, 10], "spacing": [5, 2]},
      {"type": "ContentSizeFitter", "verticalFit": "MinSize"})");
  Weak<StageNode> last;
  for (int i = 0; i < 5; ++i) last = Add("Cell", {}, "", node);
  Step();
  // Three columns fit in 70, as 3 * 20 + 2 * 5 = 70. The fifth cell is thus second in the lower
  // row, and two rows need 10 + 2 + 10 = 22.
  EXPECT_EQ(Place(last), "25 0 20 10");
  EXPECT_EQ(node->GetRectTransform()->GetRect().height, 22);

  const auto grid = node->GetComponent<GridLayoutGroup>();
  grid->SetStartCorner(GridLayoutGroup::Corner::LowerRight);
  grid->SetStartAxis(GridLayoutGroup::Axis::Vertical);
  grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
  grid->SetConstraintCount(3);
  Step();
  // Filling upwards from the lower right in columns of three, the fifth cell is second from the
  // bottom (y = 12) in the left column.
  EXPECT_EQ(Place(last), "0 12 20 10");

  // Zero cells and spacing would make the count per line a division by zero; the layout still has
  // to finish with finite places.
  grid->SetConstraintCount(0);
  grid->SetCellSize({0, 0});
  grid->SetSpacing({0, 0});
  Step();
  EXPECT_EQ(Place(last), "0 0 0 0");
}

TEST_F(Layouts, AnAspectFitterFollowsItsWidthOrItsParent) {
  const auto parent = Add("Parent", {0, 0, 100, 100}, "");
  const auto node = Add("Node", {0, 0, 40, 1}, R"({"type": "AspectRatioFitter",
      "aspectMode": "WidthControlsHeight", "aspectRatio": 2})",
                        parent);
  EXPECT_EQ(Place(node), "0 0 40 20");
  node->GetComponent<AspectRatioFitter>()->SetAspectMode(
      AspectRatioFitter::AspectMode::FitInParent);
  parent->GetRectTransform()->SetSizeDelta({100, 30});
  // Full width would need a height of 50, but the parent has 30, so the height decides and the
  // width is 30 * 2 = 60.
  EXPECT_EQ(Place(node), "0 0 60 30");
}

}  // namespace
}  // namespace ostrel
