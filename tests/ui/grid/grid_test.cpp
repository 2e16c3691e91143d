/*
 * Drives a scroller that keeps nodes just for the cells around its viewport, and checks it against
 * two other accounts: cell places worked out again from the content bounds, and the list that Lua
 * builds from the AddItem and RemoveItem calls. A test calls Make first, which builds the grid and
 * binds the Lua handler, then changes the count, jumps, drags or runs frames. ExpectConsistent
 * compares the shown nodes, the pool and Lua's list, while the log returned by Taken pins down the
 * order of the announcements. The helpers share the view and the Lua globals, so they work on the
 * grid made last.
 */
#include <algorithm>
#include <climits>
#include <random>
#include <set>

#include "engine/canvas/graphic.h"
#include "engine/input/event_system.h"
#include "kit/canvas_test.h"
#include "ui/grid/loop_scroller_view.h"

namespace ostrel::ui {
namespace {

using Corner = ScrollLayoutInfo::Corner;
using Layout = ScrollLayoutInfo::GridLayoutType;

/// A scroller of 100 x 50 cells behind a viewport of 400 x 300 in the middle of a 640 x 480
/// screen. Lua keeps its own list of the cells that it has been told about.
class GridTest : public kit::EngineTest {
 protected:
  // The size is set in the constructor because gtest runs it before SetUp, so it is in place when
  // the base class sets up. Pixel and pointer positions in the tests count on it: the viewport
  // covers x 120 to 520 and y 90 to 390, and its middle is 320, 240.
  GridTest() {
    settings.game.windowWidth = 640;
    settings.game.windowHeight = 480;
  }

  void SetUp() override {
    EngineTest::SetUp();
    const auto canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
                                  {"type": "GraphicRaycaster"}]})");
    canvasTransform = canvas->GetTransform();
  }

  /// It scrolls vertically, horizontally when `across`, and both ways when `both`.
  Weak<LuaportLoopScrollerView> Make(std::string_view layout, std::string_view extra = "",
                                     bool across = false, bool both = false) {
    // `layout` is pasted inside the braces of scrollLayoutInfo, while `extra` lands behind them
    // and so has to begin with a comma. Doubled braces are literal ones to fmt. The template Cell
    // is inactive, so it does not appear as a cell itself, and its 100 x 50 is the cell size
    // behind the expected numbers.
    const Weak<StageNode> node =
        Spawn(fmt::format(R"({{"name": "Grid", "rect": {{"sizeDelta": [400, 300]}},
          "components": [{{"type": "Image", "color": "#202020"}}, {{"type": "RectMask"}},
            {{"type": "LuaportLoopScrollerView", "content": "Content",
              "templateSource": {{"template": "Content/Cell"}},
              "scrollbarHorizontal": {{"enable": {}}}, "scrollbarVertical": {{"enable": {}}},
              "scrollLayoutInfo": {{{}}}{}}}],
          "children": [{{"name": "Content", "rect": {{"sizeDelta": [400, 300]}}, "children": [
            {{"name": "Cell", "active": false, "rect": {{"sizeDelta": [100, 50]}},
              "components": [{{"type": "Image", "color": "#3366CC"}}]}}]}}]}})",
                          across, !across || both, layout, extra),
              canvasTransform);
    view = node->GetComponent<LuaportLoopScrollerView>();
    // AddItem fails if the index is already listed and RemoveItem if it is not, so a cell
    // announced or removed twice ends in a Lua error. An entry is logged before onAdd runs, so a
    // hook that raises an error has still logged its cell.
    RunLua(R"(
      view = Host.Stagehost.StageNode.Find("Grid"):GetComponent(Host.LuaportLoopScrollerView)
      shown, log, onAdd = {}, {}, nil
      view:Bind({
        AddItem = function(self, index, node, how)
          assertEqual(shown[index], nil)
          shown[index] = node
          log[#log + 1] = "+" .. index .. ":" .. how
          if onAdd then onAdd(index, node) end
        end,
        RemoveItem = function(self, index)
          assert(shown[index] ~= nil, "removed twice: " .. index)
          shown[index] = nil
          log[#log + 1] = "-" .. index
        end})
      function taken() local all = table.concat(log, " "); log = {}; return all end)");
    return view;
  }

  // Reading the log also empties it, so the text covers what happened since the last reading.
  std::string Taken() { return EvalLua("taken()").As<std::string>(); }

  /// Where cell `index` lies in the viewport's space: left, bottom, width, height.
  Rect CellPlace(int index) {
    // This does not go through GetCellPosition, so it stays an independent check of where the view
    // puts its cells.
    const ScrollLayoutInfo& layout = *view->scrollLayoutInfo;
    // `line` is the number of cells across the direction of growth. With 4 to a row in a grid that
    // grows down, index 9 lies in column 9 % 4 = 1 of row 9 / 4 = 2. When the grid grows sideways,
    // the two results change places.
    const int line = view->GetConstraintCount();
    const bool down = view->GetExtendAxis() == RectTransform::Axis::Vertical;
    const int x = down ? index % line : index / line;
    const int y = down ? index / line : index % line;
    const float w = view->TemplateWidth();
    const float h = view->TemplateHeight();
    const ScrollBounds& whole = view->contentBounds;
    const bool right =
        layout.startCorner == Corner::UpperRight || layout.startCorner == Corner::LowerRight;
    const bool lower =
        layout.startCorner == Corner::LowerLeft || layout.startCorner == Corner::LowerRight;
    const float stepX = x * (w + layout.spacing.x);
    const float stepY = y * (h + layout.spacing.y);
    const float left = right ? whole.Max().x - layout.padding.right - stepX - w
                             : whole.Min().x + layout.padding.left + stepX;
    // Y runs upwards, so from an upper corner both the steps and the cell's own height come off
    // the top edge: under a padding of 20, the first cell of height 50 has its bottom 70 below the
    // top.
    const float bottom = lower ? whole.Min().y + layout.padding.bottom + stepY
                               : whole.Max().y - layout.padding.top - stepY - h;
    return {left, bottom, w, h};
  }

  /// The cells shown are the live ones, each where its index puts it, every one that the view
  /// overlaps and none far outside it; Lua has been told of exactly those; no node is pooled twice.
  void ExpectConsistent(const std::string& step) {
    // The trace adds the step to the failures below. An ASSERT leaves this function but not the
    // test that called it, so a caller that wants to stop has to ask HasFailure.
    SCOPED_TRACE(step);
    const Weak<RectTransform> viewport = view->GetRectTransform();
    const Rect viewRect = viewport->GetRect();
    const ScrollLayoutInfo& layout = *view->scrollLayoutInfo;
    std::set<int> live;
    std::set<StageNode*> nodes;
    for (const Weak<StageNode>& node : view->itemList) {
      ASSERT_TRUE(node && node->GetActiveInHierarchy());
      ASSERT_TRUE(node->GetName().starts_with("Item_")) << node->GetName();
      // The index is read back from the node's name, after the five characters of "Item_".
      const int index = std::stoi(node->GetName().substr(5));
      ASSERT_LT(index, view->mCount);
      // insert reports false for a value already present. That catches two nodes showing one index
      // here, and one node listed twice on the next line.
      EXPECT_TRUE(live.insert(index).second) << index;
      EXPECT_TRUE(nodes.insert(node.Get()).second);
      const auto corners = node->GetRectTransform()->GetWorldCorners();
      const Vector3 low = viewport->InverseTransformPoint(corners[0]);
      const Rect place = CellPlace(index);
      EXPECT_NEAR(low.x, place.x, 0.05) << index;
      EXPECT_NEAR(low.y, place.y, 0.05) << index;
      // A shown cell may lie outside by the spacing plus 1, which leaves room for one whose gap
      // alone reaches into the view. With a spacing of 10, a row that begins exactly at the bottom
      // edge passes.
      const float slackX = layout.spacing.x + 1.0f;
      const float slackY = layout.spacing.y + 1.0f;
      EXPECT_TRUE(place.x < viewRect.XMax() + slackX && place.XMax() > viewRect.x - slackX &&
                  place.y < viewRect.YMax() + slackY && place.YMax() > viewRect.y - slackY)
          << index << " lies outside";
    }
    for (int index = 0; index < view->mCount; ++index) {
      const Rect place = CellPlace(index);
      // Here the margin of 1 works the other way: a cell is required once it overlaps the view by
      // more than 1, so one that just touches the edge may be shown or not.
      const bool inside = place.x < viewRect.XMax() - 1 && place.XMax() > viewRect.x + 1 &&
                          place.y < viewRect.YMax() - 1 && place.YMax() > viewRect.y + 1;
      if (inside) EXPECT_TRUE(live.contains(index)) << index << " is missing";
      if (!inside && place.XMax() < viewRect.x - 200) break;
    }
    std::set<StageNode*> idle;
    // Entries whose node has been destroyed are skipped. The others must be listed once and not be
    // on show, or the pool could hand out a node that is still in use.
    for (const Weak<StageNode>& node : view->templateSource->cacheList) {
      if (!node) continue;
      EXPECT_TRUE(idle.insert(node.Get()).second) << "pooled twice";
      EXPECT_FALSE(nodes.contains(node.Get())) << "pooled while shown";
      EXPECT_EQ(node->GetName(), "idle");
    }
    // pairs gives no fixed order, so the indices are sorted to match the ascending order of the
    // set below.
    const std::string told = EvalLua(R"((function()
      local all = {}
      for index in pairs(shown) do all[#all + 1] = index end
      table.sort(all)
      return table.concat(all, ",") end)())")
                                 .As<std::string>();
    std::string expected;
    for (int index : live) expected += (expected.empty() ? "" : ",") + std::to_string(index);
    EXPECT_EQ(told, expected);
  }

  // Press position and position start out equal, so the event begins without movement. Tests pass
  // it straight to the view's handlers and shift `position` between the calls.
  Ref<PointerEventData> Pointer(Vector2 position) {
    auto event = New<PointerEventData>();
    event->position = position;
    event->pressPosition = position;
    return event;
  }

  Weak<Transform> canvasTransform;
  // Becomes empty once the grid's node is destroyed, so tests that build several grids check it
  // before they destroy the previous one.
  Weak<LuaportLoopScrollerView> view;
};

TEST_F(GridTest, AVerticalListShowsTheRowsInViewAndAnnouncesOnlyNewOnes) {
  Make(R"("layoutType": "Vertical", "spacing": [0, 10], "padding": {"top": 20})");
  EXPECT_EQ(EvalLua("view:SetCount(40, false)").As<bool>(), true);
  // 300 high: below the padding of 20, rows of 60 reach 310 with the fifth.
  EXPECT_EQ(Taken(), "+0:1 +1:1 +2:1 +3:1 +4:1");
  ExpectConsistent("count");
  // The same count again changes nothing, so the call returns false and Lua hears nothing.
  // Resetting the position as well is just as quiet, because the rows in view stay the same.
  EXPECT_EQ(EvalLua("view:SetCount(40, false)").As<bool>(), false);
  EXPECT_EQ(Taken(), "");
  RunLua("view:SetCount(40, true)");
  EXPECT_EQ(Taken(), "");

  // The view now covers 200 to 500 of the content, and row i begins at 20 + 60 * i: row 3 at 200,
  // and row 8 at 500, right on the edge. Rows 3 and 4 stay unannounced, and the rows that leave
  // are reported before the new ones. The number after the colon is the 2 passed in here; for a
  // count it is 1.
  RunLua("view:SetLineIndex(3, 2, true)");
  EXPECT_EQ(Taken(), "-0 -1 -2 +5:2 +6:2 +7:2 +8:2");
  EXPECT_NEAR(view->contentBounds.center.y - view->GetMoveArea().y, 3 * 60 + 20, 0.01);
  ExpectConsistent("jump");
  RunLua("view:SetLineIndex(99, 2, true)");
  EXPECT_EQ(view->CheckToEdge(), static_cast<int>(LoopScrollerView::Edge::Bottom));
  ExpectConsistent("jump past the end");
  RunLua("view:SetCount(0, false)");
  EXPECT_EQ(view->itemList.size(), 0u);
  ExpectConsistent("none");
  // Counts at the ends of the range neither wrap round nor overflow.
  EXPECT_GT(view->GetContentSizeByCount(INT_MAX, false).y, 0);
  EXPECT_LT(view->GetContentSizeByCount(INT_MIN, false).y, 0);
}

TEST_F(GridTest, GridsGrowAcrossTheirStartAxis) {
  struct Case {
    const char* layout;
    int index;
    Vector2Int cell;
    RectTransform::Axis grows;
  };
  // `cell` holds column and row. In the second case 3 cells go down each column before the next
  // one starts, so index 7 = 2 * 3 + 1 is column 2, row 1.
  const Case cases[] = {
      {R"("layoutType": "Grid", "startAxis": "Horizontal", "constraintCount": 4)",
       9,
       {1, 2},
       RectTransform::Axis::Vertical},
      {R"("layoutType": "Grid", "startAxis": "Vertical", "constraint": "FixedColumnCount",
          "constraintCount": 3)",
       7,
       {2, 1},
       RectTransform::Axis::Horizontal},
      {R"("layoutType": "Horizontal")", 3, {3, 0}, RectTransform::Axis::Horizontal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // The lookup below goes by path, so the previous grid has to be gone before a new one takes
    // the same name.
    if (view) StageObject::DestroyImmediate(view->GetNode());
    Make(c.layout, "", c.grows == RectTransform::Axis::Horizontal);
    view->SetCount(30, false);
    EXPECT_EQ(view->GetExtendAxis(), c.grows);
    const auto node = StageNode::Find(fmt::format("Grid/Content/Item_{}", c.index));
    ASSERT_TRUE(node);
    // A node's anchored position counts from the first cell of the current view area, not from the
    // first cell of the grid, so that cell's position is added back before the two are compared.
    EXPECT_EQ(
        view->GetCellPosition(c.cell.x, c.cell.y, false),
        node->GetRectTransform()->GetAnchoredPosition() +
            view->GetCellPosition(view->curViewCell->GetX1(), view->curViewCell->GetY1(), false));
    ExpectConsistent(c.layout);
  }
}

TEST_F(GridTest, AFlexibleGridRoundsOnlyTheViewWidthUp) {
  Make(R"("layoutType": "Grid", "constraint": "Flexible", "spacing": [10, 10])");
  const auto viewport = view->GetRectTransform();
  viewport->SetSizeDelta({759.5f, 759.5f});
  view->templateSource->template_->GetRectTransform()->SetSizeDelta({100, 100});
  // The width of 759.5 goes up to 760, and (760 + 10) / 110 is exactly 7. The height stays as it
  // is: (759.5 + 10) / 110 is just under 7 and is cut to 6.
  EXPECT_EQ(view->GetColumnCount(), 7);
  EXPECT_EQ(view->GetRowCount(), 6);
  viewport->SetSizeDelta({300, 300});
  // The column count is kept once it has been worked out, so the narrower view has no effect until
  // ResetFixedCount. After that (300 + 10) / 110 is cut to 2.
  EXPECT_EQ(view->GetColumnCount(), 7);
  view->ResetFixedCount();
  EXPECT_EQ(view->GetColumnCount(), 2);
}

TEST_F(GridTest, TheRightCornerMirrorsCellsAndTheirAnchors) {
  Make(R"("layoutType": "Grid", "startCorner": "UpperRight", "constraintCount": 3,
          "childAlignment": "UpperLeft")");
  view->SetCount(10, false);
  const auto first = StageNode::Find("Grid/Content/Item_1")->GetRectTransform();
  // Cells that start from the upper right also hang by their upper right corner. Item_1 lies one
  // column to the left of Item_0, hence the negative x.
  EXPECT_EQ(first->GetPivot(), (Vector2{1, 1}));
  EXPECT_LT(first->GetAnchoredPosition().x, 0);
  ExpectConsistent("upper right");
  // Ten cells in three columns take 300 x 200, less than the view on both axes, so centred content
  // rests in the middle. The new alignment is applied by the UpdateView call.
  view->scrollLayoutInfo->childAlignment = TextAnchor::MiddleCenter;
  RunLua("view:UpdateView(3)");
  EXPECT_EQ(view->content->GetAnchoredPosition(), (Vector2{0, 0}));
}

TEST_F(GridTest, APoolKeepsItsCellsAndHidesThemAsItIsTold) {
  Make(R"("layoutType": "Vertical")", R"(, "movementType": "Unrestricted")");
  // With Move, a pooled node stays active and is put far out of sight instead of being switched
  // off.
  view->templateSource->recoveryType = TemplateSource::RecoveryType::Move;
  view->SetCount(20, false);
  // This is the node that shows index 5. The reference follows the node itself, through its time
  // as "idle" and under its next index.
  const Weak<StageNode> seventh = StageNode::Find("Grid/Content/Item_5");
  view->SetCount(3, false);
  EXPECT_EQ(seventh->GetName(), "idle");
  EXPECT_TRUE(seventh->GetActiveSelf());
  // The content has shrunk since, and its corner, to which the cell is anchored, has moved.
  EXPECT_GT(seventh->GetTransform()->GetLocalPosition().y, 99000);
  EXPECT_EQ(Taken(), "+0:1 +1:1 +2:1 +3:1 +4:1 +5:1 -3 -4 -5");
  // Cells 3, 4 and 5 went into the pool in that order, so the node that showed 5 is the first to
  // come out, and index 3 is the first to need one.
  view->SetCount(6, false);
  EXPECT_EQ(StageNode::Find("Grid/Content/Item_3"), seventh);  // last in, first out
  view->OnClearItem();
  Step();
  EXPECT_FALSE(seventh);
  // OnClearItem takes the cells away without calling RemoveItem, as the log below shows no removal
  // for them. Lua's list has to be emptied by hand, or AddItem would find the indices taken.
  RunLua("shown = {}");
  view->SetCount(6, true);
  // The first three entries are left over from SetCount(6, false) above; the other six are the
  // cells made after the clear.
  EXPECT_EQ(Taken(), "+3:1 +4:1 +5:1 +0:1 +1:1 +2:1 +3:1 +4:1 +5:1");
  ExpectConsistent("after a clear");

  // Without a template there is nothing to show a new cell with.
  view->templateSource->template_ = nullptr;
  RunLua(R"(assertError(function() view:SetCount(12, false) end, "no template"))");
  // The failed update leaves no cells at all, not even the six that were on show before it.
  EXPECT_EQ(view->itemList.size(), 0u);
}

TEST_F(GridTest, HooksThatChangeTheGridActAfterTheRunningUpdate) {
  Make(R"("layoutType": "Vertical")");
  // Cell 2 asks for a count of 4 and a jump while the count of 50 is still being laid out. Both
  // are put off: cells 3, 4 and 5 are still added, and then the smaller count takes 4 and 5 away
  // again.
  RunLua(R"(
    onAdd = function(index)
      if index == 2 then view:SetCount(4, false); view:SetLineIndex(1, 4, true) end
    end
    assertEqual(view:SetCount(50, false), true)
    onAdd = nil)");
  // The jump goes past the end first, and then back into the area.
  EXPECT_EQ(Taken(), "+0:1 +1:1 +2:1 +3:1 +4:1 +5:1 -4 -5 -0 +0:4");
  EXPECT_EQ(view->mCount, 4);
  ExpectConsistent("count from a hook");
  // An error raised in the hook reaches the Lua caller of SetCount, and the view is left without
  // cells. Lua's list is therefore started afresh before the next count.
  RunLua(R"(
    onAdd = function() error("no room") end
    assertError(function() view:SetCount(9, false) end, "no room"))");
  EXPECT_EQ(view->itemList.size(), 0u);
  RunLua(R"(onAdd = nil; shown = {}; view:SetCount(9, true))");
  ExpectConsistent("after an error");
  RunLua(R"(
    onAdd = function(index, node)
      if index == 7 then Host.Stagehost.StageObject.DestroyImmediate(node) end
    end
    view:SetLineIndex(3, 2, true)
    onAdd = nil
    view:SetLineIndex(0, 2, true)
    view:SetCount(0, false))");
  Step();
  ExpectConsistent("after a hook destroyed a cell");
  // Here the hook destroys the grid itself in the middle of SetCount, and the call still has to
  // return to Lua without an error.
  RunLua(R"(
    onAdd = function() Host.Stagehost.StageObject.DestroyImmediate(view.node) end
    view:SetCount(12, false))");
  EXPECT_FALSE(view);
}

TEST_F(GridTest, ARandomRunKeepsTheCellsInStep) {
  const char* layouts[] = {
      R"("layoutType": "Vertical", "spacing": [0, 7], "padding": {"top": 13, "bottom": 5})",
      R"("layoutType": "Horizontal", "spacing": [9, 0], "padding": {"left": 11}, "startCorner": "UpperRight")",
      R"("layoutType": "Grid", "startAxis": "Horizontal", "constraintCount": 5, "spacing": [6, 4],
          "startCorner": "LowerLeft", "padding": {"left": 3, "right": 8, "top": 2, "bottom": 9})",
      R"("layoutType": "Grid", "startAxis": "Vertical", "constraintCount": 4, "spacing": [3, 3],
          "startCorner": "LowerRight")",
  };
  for (int seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    // The standard fixes the numbers of mt19937 but not how uniform_int_distribution maps them, so
    // a failing seed may take another path with another standard library. Both ends of `pick` are
    // included.
    std::mt19937 random(seed);
    const auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    if (view) StageObject::DestroyImmediate(view->GetNode());
    // Odd seeds pick the second and fourth layouts, the two that grow sideways, so `across`
    // follows from the same seed. Seeds 5 to 8 go through the four layouts again with `both` set.
    Make(layouts[seed % 4], "", seed % 2 == 1, seed > 4);
    view->templateSource->recoveryType = static_cast<TemplateSource::RecoveryType>(seed % 3);
    // The hook has its own number generator, so it takes nothing from `random`. It changes the
    // count or jumps in the middle of an update now and then; seed % 17 / 2 includes half lines,
    // from 0 to 8.
    RunLua(fmt::format(R"(
      local seed = {}
      onAdd = function(index)
        seed = (seed * 1103515245 + 12345) % 2147483648
        if seed % 23 == 0 then view:SetCount(seed % 90, false) end
        if seed % 29 == 0 then view:SetLineIndex(seed % 17 / 2, 2, seed % 2 == 0) end
      end)",
                       seed));
    view->SetCount(pick(0, 200), false);
    for (int step = 0; step < 60; ++step) {
      std::string what;
      switch (pick(0, 6)) {
        case 0:
          what = "count";
          view->SetCount(pick(0, 300), pick(0, 3) == 0);
          break;
        case 1: {
          what = "jump";
          // Lines go up to 40 in halves while the count may be as low as 0, so jumps past the end
          // come up too.
          view->SetLineIndex(static_cast<float>(pick(0, 80)) / 2, ItemCreateType::MoveTo,
                             pick(0, 1) == 1);
          break;
        }
        case 2: {
          what = "wheel";
          const auto event = Pointer({320, 240});
          event->scrollDelta = {0, static_cast<float>(pick(-4, 4))};
          view->OnScroll(*event);
          break;
        }
        case 3: {
          what = "drag";
          const auto event = Pointer({320, 240});
          view->OnBeginDrag(*event);
          for (int i = 0; i < 5; ++i) {
            event->position +=
                Vector2{static_cast<float>(pick(-60, 60)), static_cast<float>(pick(-60, 60))};
            view->OnDrag(*event);
            Step();
          }
          view->OnEndDrag(*event);
          break;
        }
        case 4:
          what = "frames";
          Step(pick(1, 20));
          break;
        case 5:
          what = "resize";
          view->GetRectTransform()->SetSizeDelta(
              {static_cast<float>(pick(150, 500)), static_cast<float>(pick(100, 400))});
          // The check follows without a frame in between, so the view is told here to fit its
          // cells to the new size.
          view->UpdateView(ItemCreateType::Wheel);
          break;
        case 6:
          what = "count and jump";
          view->SetCountWithStartIndex(pick(0, 150), static_cast<float>(pick(0, 40)));
          break;
      }
      ExpectConsistent(fmt::format("step {}: {}", step, what));
      // The helper's ASSERT does not end this test. Stopping here keeps the report to the first
      // bad step, with its seed and action.
      if (HasFailure()) return;
    }
  }
}

TEST_F(GridTest, ADragMovesTheCellsAndTheyCoastAndSpringBack) {
  Make(R"("layoutType": "Vertical", "spacing": [0, 10])");
  view->SetCount(100, false);
  Step();
  // Heights count from the bottom of the screen. Item_0 covers x 120 to 220 and y 340 to 390, with
  // the gap of 10 below it. The four points hit that cell, the gap, the bare view to the right of
  // the column, and the screen outside the view.
  const auto picture = kit::Picture::OfScreen();
  EXPECT_THAT(picture.At(170, 375), kit::IsColor("#3366CC"));
  EXPECT_THAT(picture.At(170, 333), kit::IsColor("#202020"));
  EXPECT_THAT(picture.At(330, 375), kit::IsColor("#202020"));
  EXPECT_THAT(picture.At(100, 375), kit::IsColor("black"));

  // The drag starts once the pointer has moved by more than the threshold, after 20 of its 200,
  // and the content coasts on.
  const float top = view->contentBounds.center.y;
  Replay("drag Grid/Content/Item_3 0,200");
  EXPECT_GE(view->contentBounds.center.y, top + 180);
  Step(60);
  EXPECT_GT(view->contentBounds.center.y, top + 200);
  EXPECT_EQ(view->moveState, 0);
  ExpectConsistent("dragged");

  // Released in the frame of its last move of 5, it coasts 50 further.
  const auto event = Pointer({320, 240});
  view->OnBeginDrag(*event);
  for (int i = 0; i < 3; ++i) {
    Step();
    event->position.y += 5;
    view->OnDrag(*event);
  }
  Step();
  view->OnEndDrag(*event);
  const float released = view->contentBounds.center.y;
  Step();
  EXPECT_NEAR(view->contentBounds.center.y, released + 5, 0.01);
  Step(60);
  // A series that begins with 5 and loses a tenth in each frame adds up to 5 / 0.1 = 50, the
  // distance expected here.
  EXPECT_NEAR(view->contentBounds.center.y, released + 50, 1);
  EXPECT_EQ(view->moveState, 0);
  ExpectConsistent("coasted");

  // From the very front, a pull of 200 downwards takes the content past its edge, which AtFront
  // reports. After 120 frames it must be back on the edge exactly.
  view->SetLineIndex(0, ItemCreateType::MoveTo, true);
  Replay("drag 320,300 0,-200\nwait 1");
  EXPECT_TRUE(view->AtFront());
  Step(120);
  EXPECT_FALSE(view->AtFront());
  EXPECT_FLOAT_EQ(view->contentBounds.center.y, view->GetMoveArea().y);
  // Content that the wheel has moved past the front is still expected there 30 frames later.
  Replay("wheel 320,240 2\nwait 1");
  EXPECT_TRUE(view->AtFront());
  Step(30);
  EXPECT_TRUE(view->AtFront());
  ExpectConsistent("wheel");
}

TEST_F(GridTest, CoastingStopsBeyondTheEndAndClampingHoldsTheArea) {
  Make(R"("layoutType": "Vertical")");
  view->SetCount(3, false);
  // Shorter than the view: both edges at once, and neither end overshot at rest.
  EXPECT_EQ(view->CheckToEdge(), static_cast<int>(LoopScrollerView::Edge::Top) |
                                     static_cast<int>(LoopScrollerView::Edge::Bottom));
  EXPECT_FALSE(view->AtFront());
  EXPECT_FALSE(view->AtBack());

  // Twelve rows of 50 make 600, so 300 lies between the two ends. The drag covers 4 * 40 = 160 of
  // it, and the content has to coast the rest before AtBack can hold.
  view->SetCount(12, false);
  const auto event = Pointer({320, 240});
  view->OnBeginDrag(*event);
  for (int i = 0; i < 4; ++i) {
    Step();
    event->position.y += 40;
    view->OnDrag(*event);
  }
  Step();
  view->OnEndDrag(*event);
  int beyond = 0;
  // Counts the frames spent past the end until the coasting stops. The limit of 100 ends the loop
  // if the content stays beyond the end without coming to rest. The spring back is left to the
  // frames after it.
  while (view->moveState != 0 && beyond < 100) {
    Step();
    if (view->AtBack()) ++beyond;
  }
  EXPECT_EQ(beyond, 16);
  EXPECT_TRUE(view->AtBack());
  Step(120);
  EXPECT_FALSE(view->AtBack());
  ExpectConsistent("sprung back");

  view->SetMovementType(ScrollerView::MovementType::Clamped);
  // The content is at its end, 300 from the front, so the first pull of 300 uses up the whole way
  // and the other three push against the front edge.
  view->OnBeginDrag(*event);
  for (int i = 0; i < 4; ++i) {
    event->position.y -= 300;
    view->OnDrag(*event);
    EXPECT_GE(view->contentBounds.center.y, view->GetMoveArea().y);
  }
  view->OnEndDrag(*event);
  Step(30);
  EXPECT_FALSE(view->AtFront());
  EXPECT_FALSE(view->AtBack());
}

TEST_F(GridTest, ArrowsShowWhereMoreContentLies) {
  Make(R"("layoutType": "Vertical")");
  Spawn(R"({"name": "Arrows", "components": [{"type": "ScrollerViewArrow"}]})");
  const auto top = Spawn(R"({"name": "Top"})");
  const auto bottom = Spawn(R"({"name": "Bottom"})");
  RunLua(R"(
    local arrows = Host.Stagehost.StageNode.Find("Arrows"):GetComponent(Host.ScrollerViewArrow)
    arrows.Scroller = view
    arrows.TopArrow = Host.Stagehost.StageNode.Find("Top")
    arrows.BottomArrow = Host.Stagehost.StageNode.Find("Bottom"))");
  view->SetCount(30, false);
  Step();
  EXPECT_EQ(top->GetTransform()->GetLocalScale(), Vector3{});
  EXPECT_EQ(bottom->GetTransform()->GetLocalScale(), Vector3::One());
  view->SetLineIndex(30, ItemCreateType::MoveTo, true);
  Step();
  EXPECT_EQ(top->GetTransform()->GetLocalScale(), Vector3::One());
  EXPECT_EQ(bottom->GetTransform()->GetLocalScale(), Vector3{});

  Spawn(R"({"name": "Rect", "rect": {"sizeDelta": [200, 200]},
    "components": [{"type": "ScrollRect", "content": "Content", "horizontal": false},
                   {"type": "ScrollRectArrow", "ScrollRect": ".", "TopArrow": "Up", "BottomArrow": "Down"}],
    "children": [{"name": "Content", "rect": {"pivot": [0.5, 1], "anchorMin": [0, 1], "anchorMax": [1, 1],
                                              "sizeDelta": [0, 500]}},
                 {"name": "Up"}, {"name": "Down"}]})",
        canvasTransform);
  const auto content = StageNode::Find("Rect/Content")->GetRectTransform();
  const auto up = StageNode::Find("Rect/Up")->GetTransform();
  const auto down = StageNode::Find("Rect/Down")->GetTransform();
  // The content hangs from the top, so its y is the distance scrolled, and 500 of content in a
  // view of 200 leaves 300 to scroll. At 150 there is more both ways, at 300 nothing is left
  // below.
  content->SetAnchoredPosition({0, 150});
  Step();
  EXPECT_EQ(up->GetLocalScale(), Vector3::One());
  EXPECT_EQ(down->GetLocalScale(), Vector3::One());
  content->SetAnchoredPosition({0, 300});
  Step();
  EXPECT_EQ(up->GetLocalScale(), Vector3::One());
  EXPECT_EQ(down->GetLocalScale(), Vector3{});
}

TEST_F(GridTest, AnAreaAtTheEndsOfAnIntStopsThereInsteadOfWrappingRound) {
  // The four numbers are two opposite corners, both included: the area from 2, 3 to 5, 9 is 4
  // wide. Index 9 = 2 * 4 + 1 therefore lies one to the right and two along from the first corner,
  // at 3, 5.
  RunLua(R"(
    local Vertical = Host.Stagehost.RectTransform.Axis.Vertical
    local far = Host.CellArea(0x7FFFFFFF, -0x80000000, 0x7FFFFFFF, 0x7FFFFFFF)
    assertEqual(far:LocalToGlobalX(1), 0x7FFFFFFF)
    assertEqual(far:LocalToGlobalY(-1), -0x80000000)
    assertEqual(far:GlobalToLocalX(-0x80000000), -0x80000000)
    assertEqual(far:GlobalToLocalY(0x7FFFFFFF), 0x7FFFFFFF)
    -- A far corner plus one is 2^31, which an int cannot hold.
    local x, y = far:GetGlobalPosition(7, Vertical)
    assertEqual(x .. "," .. y, "7,0")
    x, y = Host.CellArea(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF):GetGlobalPosition(3, false)
    assertEqual(x .. "," .. y, "2147483647,2147483647")
    -- Ordinary areas keep their arithmetic.
    local near = Host.CellArea(2, 3, 5, 9)
    assertEqual(near:LocalToGlobalY(4), 7)
    assertEqual(near:GlobalToLocalX(2), 0)
    x, y = near:GetGlobalPosition(9, true)
    assertEqual(x .. "," .. y, "3,5")
  )");
}

}  // namespace
}  // namespace ostrel::ui
