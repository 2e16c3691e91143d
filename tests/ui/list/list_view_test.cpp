/*
 * Drives the loop list view from C++ and from a Lua table, and checks which items it shows, where
 * they lie and what it reports back. MakeList builds a list under the fixture's canvas, stores it
 * in `list` and binds the Lua table `feed`; a test then sets up hooks and templates, starts the
 * list with a count, advances frames, and reads positions, pixels or Lua state. Axis turns the
 * four directions into one coordinate, so that ListChecker can apply the same rules to each of
 * them after random operations. The remaining tests pin single behaviours: data indexes, deferred
 * requests, templates, snapping, page dots, drags and pools.
 */
#include <fmt/core.h>

#include <limits>
#include <random>
#include <set>

#include "engine/canvas/image.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/input/event_system.h"
#include "engine/input/event_trigger.h"
#include "kit/canvas_test.h"
#include "ui/list/list_view_extras.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;
using kit::Picture;

/// A list of 300 by 400 in the middle of a screen of 640 by 480, with items of 280 by 40 and a gap
/// of 10, fed by a Lua table that labels each item with its data index.
class ListViewTest : public kit::EngineTest {
 protected:
  // googletest constructs the fixture before it calls SetUp, so the window size is already set
  // when EngineTest::SetUp runs.
  ListViewTest() {
    settings.game.windowWidth = 640;
    settings.game.windowHeight = 480;
  }

  void SetUp() override {
    EngineTest::SetUp();
    const auto canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
                                 {"type": "GraphicRaycaster"}]})");
    // AddItem records the data index under the node's instance id and RemoveItem erases it, so
    // `added` describes just the nodes now in use. AddItem paints the node before it calls the
    // optional onAdd hook: a hook can override the colour, and a reused node loses the colour that
    // an earlier row gave it.
    RunLua(R"(
      feed = {added = {}, removed = 0, log = {}}
      function feed:AddItem(index, node, createType)
        node:GetComponent(Host.Stagehost.Image).color = Host.Stagehost.Color(0.2, 0.5, 1, 1)
        self.added[node:GetInstanceID()] = index
        if self.onAdd then self.onAdd(index, node, createType) end
      end
      function feed:RemoveItem(index, node)
        self.removed = self.removed + 1
        self.added[node:GetInstanceID()] = nil
      end)");
  }

  // Spawns the list under the canvas, stores it in `list` and binds `feed`, but does not start it,
  // so that a test can still change templates and hooks. `extra` is pasted into the component's
  // JSON in front of another member, so a text that isn't empty must end with a comma.
  Weak<LuaportLoopListView> MakeList(std::string_view arrangement = "TopToBottom",
                                     std::string_view extra = "") {
    const bool vertical = arrangement == "TopToBottom" || arrangement == "BottomToTop";
    // Pivoted as the list will pivot its view, so that it lies in the middle of the screen.
    const Vector2 pivot = arrangement == "TopToBottom"   ? Vector2{0.5f, 1}
                          : arrangement == "BottomToTop" ? Vector2{0.5f, 0}
                          : arrangement == "LeftToRight" ? Vector2{0, 0.5f}
                                                         : Vector2{1, 0.5f};
    // The position makes up for the pivot. For TopToBottom the pivot is (0.5, 1), which gives an
    // offset of (0, 200): the top edge lies 200 above the centre and the bottom edge 200 below it.
    // On the screen the list covers x from 170 to 470 and y from 40 to 440, which the pixel and
    // pointer coordinates in the tests rely on. Doubled braces are literal ones for fmt.
    const auto node =
        Spawn(fmt::format(R"({{"name": "List",
      "rect": {{"sizeDelta": [300, 400], "pivot": [{}, {}], "anchoredPosition": [{}, {}]}},
      "components": [{{"type": "Image", "color": "#202020"}}, {{"type": "RectMask"}},
        {{"type": "ScrollRect", "content": "Content", "movementType": "Clamped"}},
        {{"type": "LuaportLoopListView", "mArrangeType": "{}", {}
          "mItemBlueprintDataList": [{{"itemBlueprint": "Item", "padding": 10}}]}}],
      "children": [
        {{"name": "Content", "rect": {{"anchorMin": [0, 0], "anchorMax": [{}, {}],
          "sizeDelta": [0, 0]}}}},
        {{"name": "Item", "rect": {{"sizeDelta": [{}, {}]}},
          "components": [{{"type": "Image"}}]}}]}})",
                          pivot.x, pivot.y, (pivot.x - 0.5f) * 300, (pivot.y - 0.5f) * 400,
                          arrangement, extra, vertical ? 1 : 0, vertical ? 0 : 1,
                          vertical ? 280 : 40, vertical ? 40 : 280),
              StageNode::Find("Canvas")->GetTransform());
    list = node->GetComponent<LuaportLoopListView>();
    // Lua finds the list by its path, so only one node of this name should stand under the canvas
    // at a time. A test that calls MakeList again destroys the former list first.
    RunLua(
        "list = Host.Stagehost.StageNode.Find('Canvas/List'):GetComponent(Host.LuaportLoopListView)"
        "\nlist:Bind(feed)");
    return list;
  }

  /// The list indexes shown, in order.
  std::vector<int> Shown() const {
    std::vector<int> shown;
    for (int i = 0; i < list->GetShownItemCount(); ++i)
      shown.push_back(list->GetShownItemByIndex(i)->mItemIndex);
    return shown;
  }

  // Weak, because the node belongs to the scene; a test may destroy it while the fixture still
  // lives.
  Weak<LuaportLoopListView> list;
};

/// Where things lie along a list, counted from its start toward its end, in any direction.
struct Axis {
  ListItemArrangeType type;

  bool Vertical() const {
    return type == ListItemArrangeType::TopToBottom || type == ListItemArrangeType::BottomToTop;
  }
  /// +1 where the coordinate grows toward the list's end.
  float Forward() const {
    return type == ListItemArrangeType::BottomToTop || type == ListItemArrangeType::LeftToRight
               ? 1.f
               : -1.f;
  }
  float Along(Vector3 point) const { return Forward() * (Vertical() ? point.y : point.x); }
  /// The item's start and end within the content.
  float Start(const LoopListViewItem& item) const {
    return Along(item.GetCachedRectTransform()->GetAnchoredPosition3D());
  }
  // An item's size is added to its start, so the value is right only while the item's anchored
  // position marks the edge nearest to the list's start.
  float End(const LoopListViewItem& item) const { return Start(item) + item.GetItemSize(); }
  /// The same in the view, whose start is 0.
  float ViewStart(LoopListView& list, const Weak<LoopListViewItem>& item) const {
    // Two opposite corners are enough to span the item on both axes. Which of them lies nearer to
    // the start depends on the direction, hence the minimum here and the maximum in ViewEnd.
    const Vector3 a = list.GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftBottom);
    const Vector3 b = list.GetItemCornerPosInViewPort(item, ItemCornerEnum::RightTop);
    return std::min(Along(a), Along(b));
  }
  float ViewEnd(LoopListView& list, const Weak<LoopListViewItem>& item) const {
    const Vector3 a = list.GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftBottom);
    const Vector3 b = list.GetItemCornerPosInViewPort(item, ItemCornerEnum::RightTop);
    return std::max(Along(a), Along(b));
  }
  float ContentSize(const LoopListView& list) const {
    const Rect rect = list.GetContainerTrans()->GetRect();
    return Vertical() ? rect.height : rect.width;
  }
};

/// Raises a test failure for each way in which the list differs from what it should show.
class ListChecker {
 public:
  explicit ListChecker(LoopListView& list) : list_(list), axis_{list.GetArrangeType()} {}

  // `reportedDataIndex` maps a node's instance id to the data index that the provider was last
  // told for it. The check assumes that movement has settled and that pooled items are hidden by
  // deactivation; items recovered by "Move" or "Scale" stay active and would fail the last
  // expectation.
  void Check(const std::string& step, const std::function<int(int)>& reportedDataIndex) {
    // Adds the step's description to each failure below, which is how a failure in a random run
    // can be traced to its operation.
    SCOPED_TRACE(step);
    const auto content = list_.GetContainerTrans();
    const int count = list_.GetItemTotalCount();
    const float contentSize = axis_.ContentSize(list_);
    std::set<const LoopListViewItem*> shown;
    for (int i = 0; i < list_.GetShownItemCount(); ++i) {
      const auto item = list_.GetShownItemByIndex(i);
      // The ASSERT macros return from Check alone. The caller has to look at HasFatalFailure to
      // stop its own loop.
      ASSERT_TRUE(item);
      ASSERT_TRUE(shown.insert(item.Get()).second) << "shown twice";
      EXPECT_TRUE(item->GetNode()->GetActiveSelf());
      EXPECT_EQ(item->GetNode()->GetName(), std::to_string(item->mItemIndex));
      EXPECT_EQ(item->mUserIntData1, list_.GetShowedIndex(item->mItemIndex));
      // Compares the list's own record with what the table heard. An item shown without a call to
      // AddItem, or removed by mistake while shown, has no entry in the table and so differs.
      EXPECT_EQ(reportedDataIndex(item->GetNode()->GetInstanceID()), item->mUserIntData1);
      EXPECT_GE(item->mItemIndex, 0);
      EXPECT_LT(item->mItemIndex, count);
      if (i > 0) {
        const auto before = list_.GetShownItemByIndex(i - 1);
        EXPECT_EQ(item->mItemIndex, before->mItemIndex + 1);
        // Neighbours must touch exactly, with no tolerance: an item of 40 that starts at 100, with
        // a padding of 10, puts the next one at 150. Resized items move all that follow, so the
        // expected start is built from the item before and not from the index.
        EXPECT_EQ(axis_.Start(*item), axis_.End(*before) + before->mPadding) << item->mItemIndex;
      }
      // Within the content, and the first item at its start.
      EXPECT_GE(axis_.Start(*item), 0) << item->mItemIndex;
      EXPECT_LE(axis_.End(*item), contentSize) << item->mItemIndex;
      // Positions may drift while items of unknown size are laid out, but once index 0 is shown it
      // has to sit at exactly 0, or the list could not be scrolled back to its true start.
      if (item->mItemIndex == 0) EXPECT_EQ(axis_.Start(*item), 0);
    }
    if (count > 0) {
      ASSERT_GT(list_.GetShownItemCount(), 0);
      const auto first = list_.GetShownItemByIndex(0);
      const auto last = list_.GetShownItemByIndex(list_.GetShownItemCount() - 1);
      const float view = list_.GetViewPortSize();
      // Filled to the creation distance on both sides, and nothing beyond the recycle distance.
      if (first->mItemIndex > 0) EXPECT_LE(axis_.ViewStart(list_, first), -200);
      // The distances are 200 for creation and 300 for recycling, measured from the view's edges.
      // With a view of 400, the last shown item must end at 600 or beyond unless it is the last of
      // all, and no shown item may start after 700. The gap between the two limits leaves room for
      // items that are neither created nor recycled.
      if (last->mItemIndex < count - 1) EXPECT_GE(axis_.ViewEnd(list_, last) - view, 200);
      EXPECT_GE(axis_.ViewEnd(list_, first), -300);
      EXPECT_LE(axis_.ViewStart(list_, last) - view, 300);
      EXPECT_EQ(contentSize, list_.GetContentPanelSize());
    }
    // Every item node is either shown or waits, hidden, in exactly one place of one pool.
    std::set<const LoopListViewItem*> pooled;
    for (const ItemPool* pool : list_.Pools()) {
      for (const auto& item : pool->Items()) {
        // Pools hold references that can be empty after their item is gone; such entries are no
        // items and are passed over.
        if (!item) continue;
        EXPECT_TRUE(pooled.insert(item.Get()).second) << "pooled twice";
        EXPECT_FALSE(shown.contains(item.Get())) << "pooled and shown";
      }
    }
    // Walks the real children of the content, which catches a node that the list has forgotten:
    // one that is neither shown nor pooled would stay in the scene unused. Children without an
    // item component, and nodes already doomed, are left out.
    for (const auto& child : content->ChildNodes()) {
      const auto item = child->GetComponent<LoopListViewItem>();
      if (!item || child->IsDoomed()) continue;
      const bool isShown = shown.contains(item.Get());
      EXPECT_TRUE(isShown || pooled.contains(item.Get())) << "lost " << child->GetName();
      if (!isShown) EXPECT_FALSE(child->GetActiveSelf()) << "pooled but visible";
    }
  }

 private:
  LoopListView& list_;
  Axis axis_;
};

class RandomStepsTest : public ListViewTest, public ::testing::WithParamInterface<const char*> {};

// Each value goes unchanged into the list's "mArrangeType", so the strings must be names that the
// component accepts.
INSTANTIATE_TEST_SUITE_P(EachDirection, RandomStepsTest,
                         ::testing::Values("TopToBottom", "BottomToTop", "LeftToRight",
                                           "RightToLeft"));

// Runs up to 400 random operations on one list and checks its whole state after each. The
// operations act on whatever the former ones left behind, so resized items, empty lists and
// interrupted scrolls get combined.
TEST_P(RandomStepsTest, KeepsTheRightItemsInPlace) {
  MakeList(GetParam());
  const Axis axis{list->GetArrangeType()};
  // The hook action is taken out of the variable before it runs. It therefore fires once, and
  // items that the action itself adds do not start it again.
  RunLua(R"(
    hookAction = nil
    function refreshFirst()
      local first = list:GetShownItemByIndex(0)
      if first then list:RefreshItemByItemIndex(first.ItemIndex) end
    end
    feed.onAdd = function()
      local action = hookAction
      hookAction = nil
      if action then action() end
    end)");
  RunLua("list:InitListView(300, false, nil, nil)");
  Step();
  ListChecker checker(*list);
  // Lua's nil, for a node that the table does not know, becomes -1, which no item of this list
  // with its non-negative count should carry as data index.
  const auto reported = [&](int id) {
    const Value value = EvalLua(fmt::format("feed.added[{}]", id));
    return value.IsNone() ? -1 : value.As<int>();
  };
  checker.Check("start", reported);

  // A fixed seed and the standard's exactly specified generator give the same steps on every run.
  // The plain remainder is used for the same reason, since the results of the standard
  // distributions differ between libraries. `n` must be above zero, so callers guard empty lists.
  std::mt19937 random(20261229);
  const auto upTo = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 400 && !HasFatalFailure(); ++step) {
    const int count = list->GetItemTotalCount();
    std::string what;
    // Nine outcomes for seven kinds of operation: scrolling has two of them, and so has the
    // default branch with 7 and 8.
    switch (upTo(9)) {
      case 0:
      case 1: {
        // Content shorter than the view has nowhere to scroll; the maximum with 0 keeps the range
        // valid, and upTo(1) then gives 0.
        const float most = std::max(axis.ContentSize(*list) - list->GetViewPortSize(), 0.f);
        // Scrolling forward moves the content backward.
        const float at = -axis.Forward() * static_cast<float>(upTo(static_cast<int>(most) + 1));
        what = fmt::format("scroll to {}", at);
        list->GetContainerTrans()->SetAnchoredPosition(axis.Vertical() ? Vector2{0, at}
                                                                       : Vector2{at, 0});
        break;
      }
      case 2: {
        what = "fling";
        const auto speed = static_cast<float>(upTo(8000) - 4000);
        list->GetScrollRect()->velocity = axis.Vertical() ? Vector2{0, speed} : Vector2{speed, 0};
        break;
      }
      case 3: {
        // The index may lie up to four past the last item, and the offset may reach 599, beyond a
        // view of 400 or 300, so the list's own limits are exercised too.
        const int index = count > 0 ? upTo(count + 5) : 0;
        const float offset = static_cast<float>(upTo(600));
        what = fmt::format("jump to {} by {}", index, offset);
        list->MovePanelToItemIndex(index, offset);
        break;
      }
      case 4: {
        // Leaves the switch and the rest of the loop body: with nothing shown, this step neither
        // advances a frame nor checks.
        if (list->GetShownItemCount() == 0) continue;
        const auto item = list->GetShownItemByIndex(upTo(list->GetShownItemCount()));
        const float size = static_cast<float>(20 + upTo(100));
        what = fmt::format("resize {} to {}", item->mItemIndex, size);
        // Changes the node first and tells the list afterwards, since the list has to measure the
        // new size when it is notified. Sizes run from 20 to 119 along the list, while the cross
        // size stays 280.
        item->GetCachedRectTransform()->SetSizeDelta(axis.Vertical() ? Vector2{280, size}
                                                                     : Vector2{size, 280});
        list->OnItemSizeChanged(item->mItemIndex);
        break;
      }
      case 5: {
        // One step in eight empties the list on purpose; a plain draw from 1500 would hardly ever
        // do so.
        const int next = upTo(8) == 0 ? 0 : upTo(1500);
        const bool reset = upTo(2) == 0;
        const bool bottom = upTo(3) == 0;
        what = fmt::format("count {} {} {}", next, reset, bottom);
        list->SetListItemCount(next, reset, bottom, upTo(2) == 0);
        break;
      }
      case 6: {
        if (list->GetShownItemCount() == 0) continue;
        const int index = list->GetShownItemByIndex(upTo(list->GetShownItemCount()))->mItemIndex;
        what = fmt::format("refresh {}", index);
        upTo(2) ? list->RefreshItemByItemIndex(index) : list->RefreshAllShownItem();
        break;
      }
      default: {
        // From inside the add hook: the running operation ends first.
        static const char* const kActions[] = {
            "list:SetListItemCount(math.random(0, 900), false, false, true)",
            "list:MovePanelToItemIndex(math.random(0, 200), 30)",
            "list:RefreshAllShownItem()",
            "list:SetListItemCount(0, true, false, false)",
            "refreshFirst()",
        };
        const std::string action = kActions[upTo(5)];
        what = "from the hook " + action;
        // Seeding Lua's generator with the step number makes the counts and indexes drawn inside
        // the action repeatable as well.
        RunLua(fmt::format("math.randomseed({}); hookAction = function() {} end", step, action));
        list->MovePanelToItemIndex(count > 0 ? upTo(count) : 0, 0);
        // The jump may have added no item, and then the action is still waiting. It is dropped
        // here so that it cannot fire in a later step under another step's description.
        RunLua("hookAction = nil");
        break;
      }
    }
    // One to three frames let the operation take effect at varied lengths before movement is
    // stopped and the state is checked.
    Step(1 + upTo(3));
    // The list follows the content in the next frame; let a fling and the clamping settle first.
    list->GetScrollRect()->StopMovement();
    Step(2);
    checker.Check(fmt::format("step {}: {}", step, what), reported);
  }
}

// Even indexes use the template 40 high and odd ones the template 80 high, so the height of item 1
// proves that the name returned by the table chose its node. In the second half there are 5 data
// entries and no end: list index 7 reports 7 mod 5 = 2, and list index -1 reports 4, the last
// entry. After Bind(nil) the list must still be able to move.
TEST_F(ListViewTest, HooksGetDataIndexesAndTemplateNamesFromTheTable) {
  const auto node = Spawn(R"({"name": "Wide", "rect": {"sizeDelta": [280, 80]},
                             "components": [{"type": "Image"}]})",
                          MakeList()->GetTransform());
  // A second template is added by hand before the list starts. It takes its name from the node,
  // "Wide", which is the name that the table returns.
  auto second = New<ItemBlueprintConfData>();
  second->itemBlueprint = Ref<StageNode>(node.Get());
  list->mItemBlueprintDataList.push_back(second);
  RunLua(R"(
    local names = {}
    function feed:GetItemName(index)
      if index == 7 then return "" end
      return index % 2 == 0 and "Item" or "Wide"
    end
    list:Bind(feed)
    list:InitListView(20, false, nil, nil)
    wait(1)
    assertEqual(list.ShownItemCount, 7)
    assertEqual(list:GetShownItemByIndex(1).CachedRectTransform.sizeDelta.y, 80)
    assertEqual(list:GetShownItemByIndex(1).ItemBlueprintName, "Wide")

    -- A looping list reports data indexes; without a bound "RemoveItem" removals are silent.
    feed.RemoveItem = nil
    feed.GetItemName = function() return "Item" end
    list:Bind(feed)
    list.SupportScrollBar = false
    list:SetCountAndDataCount(-1, 5, true, false, true)
    wait(1)
    list:MovePanelToItemIndex(7, 0)
    local seven = list:GetShownItemByItemIndex(7)
    assertEqual(feed.added[seven.node:GetInstanceID()], 2)
    list:MovePanelToItemIndex(-1, 0)
    assertEqual(list:GetShownItemByIndex(0).ItemIndex, -1)
    assertEqual(list:GetShownItemByIndex(0).UserIntData1, 4)
    list:Bind(nil)
    list:MovePanelToItemIndex(3, 0))");
}

// The data index of a negative list index is counted back from the data count; where that leaves
// the range of an int it wraps, so that a data count that makes no sense still gives an index.
TEST_F(ListViewTest, DataIndexesWrapAtTheEndsOfTheIntegers) {
  constexpr int kLeast = std::numeric_limits<int>::min();
  constexpr int kMost = std::numeric_limits<int>::max();
  struct Case {
    int dataCount, index, dataIndex;
  };
  MakeList();
  // With 5 entries, -1 to -5 map to 4 to 0, and -6 begins the next round at 4. A count of 0 leaves
  // the index as it is. For the least int as count, index -1 means one below that value, which
  // wraps to 2147483647.
  for (const Case& c :
       {Case{5, 7, 2}, Case{5, -1, 4}, Case{5, -6, 4}, Case{0, -3, -3}, Case{kLeast, -1, kMost},
        Case{kLeast, kLeast, 0}, Case{kLeast, kMost, kMost}, Case{-1, kLeast, -2},
        Case{kMost, -1, kMost - 1}}) {
    list->SetDataCount(c.dataCount);
    EXPECT_EQ(list->GetShowedIndex(c.index), c.dataIndex) << c.dataCount << " " << c.index;
  }
  // What the table's AddItem gets.
  RunLua(R"(
    list.SupportScrollBar = false
    list:SetCountAndDataCount(-1, -2147483648, true, false, true)
    list:MovePanelToItemIndex(-1, 0)
    local first = list:GetShownItemByItemIndex(-1)
    assertEqual(feed.added[first.node:GetInstanceID()], 2147483647))");
}

// Rows come into view at their real height, 50 with the gap, where the content had counted 20 for
// each; the wheel's move past the end of the content stops at the end that it had then.
class WheelTest : public ListViewTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(OneLongOrTenShort, WheelTest, ::testing::Values(1, 10));

TEST_P(WheelTest, AWheelPastTheEndBringsTheLastRowIntoView) {
  MakeList();
  // The hook paints only the last row, index 999, red. AddItem has painted it blue just before, so
  // a node reused for another row does not stay red.
  RunLua(R"(
    feed.onAdd = function(index, node)
      if index == 999 then node:GetComponent(Host.Stagehost.Image).color = Host.Stagehost.Color(1, 0, 0, 1) end
    end
    list:InitListView(1000, false, nil, nil))");
  Step();
  std::string wheel;
  for (int i = 0; i < GetParam(); ++i)
    wheel += fmt::format("wheel 320,240 {}\n", -2000 / GetParam());
  Replay(wheel);
  Step(2);
  // The last row at the bottom of the view, and the row before it above the gap (pictures count
  // rows from the bottom).
  const Picture shown = Picture::OfScreen();
  // The view's bottom edge is at y 40. The last row fills 40 to 80, the gap 80 to 90, and row 998
  // starts at 90, so 45 and 95 each lie 5 inside a row. The feed's colour (0.2, 0.5, 1) comes out
  // as #3380FF, with a tolerance of 2 for rounding.
  EXPECT_THAT(shown.At(320, 45), IsColor("#FF0000", 2));
  EXPECT_THAT(shown.At(320, 95), IsColor("#3380FF", 2));
  EXPECT_EQ(Shown().back(), 999);
  // The view's start is 0 and y falls along the list, so -400 is the end of a view of 400: no gap
  // remains below the last row.
  EXPECT_EQ(list->GetItemCornerPosInViewPort(list->GetShownItemByItemIndex(999),
                                             ItemCornerEnum::LeftBottom)
                .y,
            -400);
}

// The hook asks for a count of 2 while 50 is being laid out, and still reads 50. Both requests are
// carried out before InitListView returns, which is why the next line already sees 2 and the
// handler has heard "50 2". The later refreshes show that an error from a hook reaches the caller
// and leaves a list that can be refreshed again.
TEST_F(ListViewTest, WhatAHookAsksForWaitsUntilTheRunningUpdateHasEnded) {
  MakeList();
  RunLua(R"(
    local counts = {}
    list.onCountChanged:Add(function() counts[#counts + 1] = list.Count end)
    feed.onAdd = function(index)
      if index == 3 and list.Count == 50 then
        list:SetListItemCount(2, false, false, true)
        list:MovePanelToItemIndex(1, 0)
        assertEqual(list.Count, 50)
      end
    end
    list:InitListView(50, false, nil, nil)
    assertEqual(list.Count, 2)
    assertEqual(list.ShownItemCount, 2)
    assertEqual(table.concat(counts, " "), "50 2")

    -- A hook that fails loses no node, and one that destroys the list ends the update.
    feed.onAdd = function(index) if index == 1 then error("no data") end end
    assertError(function() list:RefreshAllShownItem() end, "no data")
    feed.onAdd = function(index)
      if index == 1 then Host.Stagehost.StageObject.DestroyImmediate(list.node) end
    end
    list:RefreshAllShownItem())");
}

TEST_F(ListViewTest, MendsAndEdges) {
  // Without a scroll rectangle nothing starts; a later count tries again.
  const auto bare = Spawn(R"({"name": "Bare", "components": [{"type": "LoopListView"}]})",
                          StageNode::Find("Canvas")->GetTransform());
  // Logs the error and leaves the list not initialized, instead of failing at the call. The error
  // has to be consumed by ExpectError.
  bare->GetComponent<LoopListView>()->SetCount(5);
  ExpectError("ListView Init Failed! ScrollRect component not found!");
  EXPECT_FALSE(bare->GetComponent<LoopListView>()->IsInitialized());

  MakeList();
  // Items start every 50, so the last of 30 ends at 29 * 50 + 40 = 1490 and a view of 400 can
  // start no later than 1090. Item 25 starts at 1250, so the jump stops early with item 29 at the
  // bottom, at -400. For item 10, the offset of 900 becomes 400 and its top lies at the view's
  // end. A count of 0 also removes the pooled nodes, so the content has no child left.
  RunLua(R"(
    list:InitListView(30, false, nil, nil)
    wait(1)
    list:InitListView(30, false, nil, Host.LoopListViewInitParam.CopyDefaultInitParam())
    wait(1)
    list:MovePanelToItemIndex(25, 0)
    local last = list:GetShownItemByIndex(list.ShownItemCount - 1)
    assertEqual(last.ItemIndex, 29)
    assertEqual(list:GetItemCornerPosInViewPort(last, 0).y, -400)

    list.SupportScrollBar = false
    list:SetListItemCount(40, false, false, true)
    list.SupportScrollBar = true
    list:MovePanelToItemIndex(39, 0)
    wait(1)
    assertEqual(list:GetShownItemByIndex(list.ShownItemCount - 1).ItemIndex, 39)

    -- An offset beyond the view is cut to the view.
    list:MovePanelToItemIndex(10, 900)
    assertEqual(list:GetItemCornerPosInViewPort(list:GetShownItemByItemIndex(10), 1).y, -400)

    -- A refresh whose provider has nothing for the index refills the view once from its start.
    local first = list:GetShownItemByIndex(0).ItemIndex
    feed.GetItemName = nil
    local provider = list.node:AddComponent(Host.LoopListView)
    list:RefreshItemByItemIndex(first + 1)
    assertEqual(list:GetShownItemByIndex(0).ItemIndex, first)

    -- A frame without time measures no speed while a drag relays out the list.
    Host.Stagehost.Time.timeScale = 0
    wait(1)
    list:OnBeginDrag(Host.Stagehost.PointerEventData())
    list:OnItemSizeChanged(first)
    local velocity = list.ScrollRect.velocity
    assertEqual(velocity.x, 0); assertEqual(velocity.y, 0)
    list:OnEndDrag(Host.Stagehost.PointerEventData())
    Host.Stagehost.Time.timeScale = 1

    assertError(function() list:GetShownItemByIndexWithoutCheck(99) end, "no shown item")
    list.Count = 0
    assertEqual(list.ShownItemCount, 0)
    assertEqual(list.ContainerTrans.sizeDelta.y, 0)
    assertEqual(list.ContainerTrans.childCount, 0))");
  // The second InitListView in the script must be refused with a logged error, not with a Lua
  // error, or the script would have ended there.
  ExpectError("LoopListView2.InitListView method can be called only once.");
  ExpectError("A item blueprint with name Item has existed!");
}

TEST_F(ListViewTest, AnEndlessListOfFlatItemsStopsAfterItsStepLimit) {
  MakeList();
  // With neither size nor padding an item takes up no room, so adding items never fills the view,
  // and a count of -1 gives no last item to stop at. Only the limit on the layout loop ends it.
  // The template is flattened before the start, since the list's items are made from it.
  list->mItemBlueprintDataList[0]->itemBlueprint->GetRectTransform()->SetSizeDelta({280, 0});
  list->mItemBlueprintDataList[0]->padding = 0;
  list->InitListView(-1, false, nullptr, nullptr);
  ExpectError("UpdateListView Vertical while loop 9999 times! something is wrong!");
}

// A completion that adds the template again, for ever, is called once a frame, and the call and
// the frames end.
TEST_F(ListViewTest, ACompletionThatAddsTheTemplateAgainIsCalledOnceAFrame) {
  WriteResource("UI/Row.blueprint",
                R"({"rect": {"sizeDelta": [280, 60]}, "components": [{"type": "Image"}]})");
  MakeList();
  // The first completion runs inside AddTemplate, so one frame is recorded when it returns. The
  // AddTemplate that the completion makes is answered in a later frame: 1 + 5 waited frames give 6
  // calls for the existing file. The limit of 100 only bounds the test, and strictly rising frame
  // numbers rule out two calls in one frame.
  RunLua(R"(
    local Time, seen = Host.Stagehost.Time, {}
    for _, path in ipairs({"UI/Row.blueprint", "UI/Missing.blueprint"}) do
      local frames = {}
      seen[path] = frames
      local function completed()
        frames[#frames + 1] = Time.frameCount
        if #frames < 100 then list:AddTemplate(path, 4, 2, 0, completed) end
      end
      list:AddTemplate(path, 4, 2, 0, completed)
      assertEqual(#frames, 1)
    end
    wait(5)
    -- The missing one is loaded again between its answers.
    assertEqual(#seen["UI/Row.blueprint"], 6)
    assert(#seen["UI/Missing.blueprint"] >= 3)
    for _, frames in pairs(seen) do
      for i = 2, #frames do assert(frames[i] > frames[i - 1], table.concat(frames, ",")) end
    end
    assert(list:GetItemBlueprintConfData("Row")))");
  // The missing file logs errors whose number depends on the loading, so they are taken as a whole
  // instead of being expected one by one.
  TakeErrors();
}

TEST_F(ListViewTest, AddsTemplatesByPathOnce) {
  WriteResource("UI/Row.blueprint",
                R"({"rect": {"sizeDelta": [280, 60]}, "components": [{"type": "Image"}]})");
  MakeList();
  // Each of the three calls completes before it returns: the first, the repeated one and the one
  // for a missing file. The template is known by the file's name without its extension, "Row", and
  // the item height of 60 shows that its size comes from the file.
  RunLua(R"(
    local done = 0
    list:AddTemplate("UI/Row.blueprint", 4, 2, 0, function() done = done + 1 end)
    list:AddTemplate("UI/Row.blueprint", 4, 2, 0, function() done = done + 1 end)
    list:AddTemplate("UI/Missing.blueprint", 4, 2, 0, function() done = done + 1 end)
    assertEqual(done, 3)
    assert(list:GetItemBlueprintConfData("Row"))
    function feed:GetItemName(index) return "Row" end
    list:Bind(feed)
    list:InitListView(10, false, nil, nil)
    assertEqual(list:GetShownItemByIndex(0).CachedRectTransform.sizeDelta.y, 60)
    list:OnItemBlueprintChanged("Row")
    assertEqual(list:GetShownItemByIndex(0).ItemIndex, 0))");
  TakeErrors();
}

/// A horizontal list of items 40 wide with gaps of 10, that snaps the item nearest to the middle of
/// its view onto that middle, and five page dots under it.
class SnappingTest : public ListViewTest {
 protected:
  // The dots are updated once before they have a list, which must do no harm. The snap handler is
  // set before the count starts the list, so the first snap is recorded, and the dots are attached
  // last, when the list already has its 5 data entries.
  void SetUp() override {
    ListViewTest::SetUp();
    MakeList("LeftToRight", R"("mItemSnapEnable": true, "mViewPortSnapPivot": [0.5, 0.5],
                              "mItemSnapPivot": [0.5, 0.5],)");
    Spawn(R"({"name": "Dots", "rect": {"anchoredPosition": [0, -215], "sizeDelta": [200, 20]},
      "components": [{"type": "HorizontalLayoutGroup", "spacing": 10},
        {"type": "LoopListViewPageDot", "mTemplate": "Dot",
         "mSmallSize": [10, 10], "mBigSizeSize": [20, 20]}],
      "children": [{"name": "Dot", "active": false, "components": [{"type": "Image"}]}]})",
          StageNode::Find("Canvas")->GetTransform());
    RunLua(R"(
      dots = Host.Stagehost.StageNode.Find("Canvas/Dots"):GetComponent(Host.LoopListViewPageDot)
      dots:UpdateDots()
      finished = {}
      list.onSnapItemFinished = function(_, item) finished[#finished + 1] = item.ItemIndex end
      list:SetCountAndDataCount(100, 5, true, false, true)
      dots.ListView = list)");
  }

  /// The distance of the item's middle from the view's.
  float OffCentre(int itemIndex) {
    const auto item = list->GetShownItemByItemIndex(itemIndex);
    const float left = list->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftTop).x;
    // An item is 40 wide and the view 300, so 20 and 150 are their halves. An item whose left edge
    // is at 130 gives 0; the result is valid only for items of the original width.
    return left + 20 - 150;
  }

  // The dots are held as graphics, whose transform must be a RectTransform; the reference cast
  // throws otherwise. Sizes are 20 for the marked dot and 10 for the others.
  float DotSize(int index) {
    const auto dots = StageNode::Find("Canvas/Dots")->GetComponent<LoopListViewPageDot>();
    return dynamic_cast<RectTransform&>(*dots->Dots()[index]).GetSizeDelta().x;
  }
};

TEST_F(SnappingTest, BringsTheNearestItemToTheMiddleAndMovesTheDots) {
  ASSERT_TRUE(StepUntil([&] { return EvalLua("#finished").As<int>() > 0; }, 10));
  // Item i has its middle at 50 * i + 20. Item 2 lies at 120, 30 from the view's middle at 150,
  // and item 3 at 170, only 20 away, so item 3 is the one to snap.
  EXPECT_EQ(EvalLua("finished[1]").As<int>(), 3);
  EXPECT_NEAR(OffCentre(3), 0, 0.01);
  EXPECT_EQ(DotSize(3), 20);
  EXPECT_EQ(DotSize(0), 10);
  const Picture shown = Picture::OfScreen();
  EXPECT_THAT(shown.At(320, 240), IsColor("#3380FF", 2));
  // Once snapped, item 3 covers x from 300 to 340 and item 2 ends at 290, so 292 falls into the
  // gap. This checks the drawn place and not only the reported one.
  EXPECT_THAT(shown.At(292, 240), ::testing::Not(IsColor("#3380FF", 2)));

  // A swipe to the left; the list glides on and snaps once it slows down.
  Replay("drag 320,240 -140,0");
  ASSERT_TRUE(StepUntil([&] { return EvalLua("#finished").As<int>() > 1; }, 10));
  const int landed = list->GetCurSnapNearestItemIndex();
  EXPECT_GT(landed, 5);
  EXPECT_NEAR(OffCentre(landed), 0, 0.01);
  EXPECT_EQ(DotSize(list->GetShowedIndex(landed)), 20);

  // A target chosen by code is reached at a steady speed, or at once.
  RunLua("list:SetSnapTargetItemIndex(40, 500)");
  Step(10);
  // After ten frames the list has come only as far as the next item, which shows that it travels
  // to 40 and does not jump there.
  EXPECT_EQ(list->GetCurSnapNearestItemIndex(), landed + 1);
  RunLua("list:FinishSnapImmediately()");
  ASSERT_TRUE(StepUntil([&] { return list->GetCurSnapNearestItemIndex() == 40; }, 30));
  RunLua("list:FinishSnapImmediately()");
  EXPECT_NEAR(OffCentre(40), 0, 0.01);
  // Item 40 shows data index 40 mod 5 = 0, so the first dot is the big one.
  EXPECT_EQ(DotSize(0), 20);

  // Without data the dots' nodes stay but are scaled to zero, which is why Dots()[0] can still be
  // read.
  RunLua("list:SetCountAndDataCount(100, 0, false, false, true); dots:UpdateDots()");
  EXPECT_EQ(StageNode::Find("Canvas/Dots")
                ->GetComponent<LoopListViewPageDot>()
                ->Dots()[0]
                ->GetTransform()
                ->GetLocalScale(),
            Vector3{});
}

// The snapped place is set before the handler hears of it, so that a jump the handler makes stands.
TEST_F(SnappingTest, AJumpMadeWhenASnapFinishesStands) {
  // The handler acts on the first snap only; without the check for nil, a later snap would jump
  // again and hide what happened to the first jump.
  RunLua(R"(
    list.onSnapItemFinished = function(_, item)
      if finishedAt == nil then
        finishedAt = item.ItemIndex
        list:MovePanelToItemIndex(50, 0)
      end
    end)");
  ASSERT_TRUE(StepUntil([&] { return EvalLua("finishedAt ~= nil").As<bool>(); }, 10));
  EXPECT_EQ(EvalLua("finishedAt").As<int>(), 3);
  const auto item = list->GetShownItemByItemIndex(50);
  ASSERT_TRUE(item);
  // Item 50 must still have its left edge at the view's start, where the jump put it, and not at
  // 130, where a snapped item would lie.
  EXPECT_NEAR(list->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftTop).x, 0, 0.01);
}

TEST_F(SnappingTest, OneItemPerSwipeEndsTheDragAndScrollsAgainWithShortContent) {
  list->snapOneWhenDrag = true;
  ASSERT_TRUE(StepUntil([&] { return EvalLua("#finished").As<int>() > 0; }, 10));
  // The pointer moves 80 to the left in four parts, more than one pitch of 50, and is still
  // pressed. The list has by then ended the drag by itself and disabled the scroll rectangle, so
  // the rest of the movement cannot carry it further. It goes from item 3 to 4, and scrolling is
  // enabled again after the snap.
  Replay("press 320,240\nmove 300,240\nmove 280,240\nmove 260,240\nmove 240,240");
  EXPECT_FALSE(list->GetIsDragging());
  EXPECT_FALSE(list->GetScrollRect()->GetEnabled());
  Replay("release");
  ASSERT_TRUE(StepUntil([&] { return EvalLua("#finished").As<int>() > 1; }, 10));
  EXPECT_EQ(list->GetCurSnapNearestItemIndex(), 4);
  EXPECT_TRUE(list->GetScrollRect()->GetEnabled());

  list->GetScrollRect()->SetEnabled(false);
  // Three items take 140, less than the view of 300. Scrolling, switched off by hand just before,
  // must come back even though there is nothing to scroll.
  list->SetListItemCount(3, true, false, true);
  Step(2);
  EXPECT_TRUE(list->GetScrollRect()->GetEnabled());
}

TEST_F(ListViewTest, AnItemDragsOutAcrossTheListAndScrollsAlongIt) {
  MakeList();
  const auto dragger = Spawn(R"({"name": "Dragger", "rect": {"sizeDelta": [40, 40]},
      "components": [{"type": "OstrelDrag"}]})",
                             StageNode::Find("Canvas")->GetTransform());
  const auto item = StageNode::Find("Canvas/List/Item");
  // The adapter goes onto the template before the list starts, so that the items made from it
  // carry one. Its targets are set per item in onAdd, because they exist only in the scene.
  item->AddComponent<ListViewDragAdapter>();
  RunLua(R"(
    heard = {}
    local drag = Host.Stagehost.StageNode.Find("Canvas/Dragger"):GetComponent(Host.OstrelDrag)
    assert(drag:AutoAddCanvas())
    drag.BeginDrag:Add(function() heard[#heard + 1] = "begin" end)
    drag.Drag:Add(function() heard[#heard + 1] = "drag" end)
    drag.EndDrag:Add(function() heard[#heard + 1] = "end" end)
    feed.onAdd = function(index, node)
      local adapter = node:GetComponent(Host.ListViewDragAdapter)
      adapter.drager = drag
      adapter._scrollRect = list.ScrollRect
    end
    list:InitListView(100, false, nil, nil))");
  Step();
  const Vector2 rest = dragger->GetRectTransform()->GetAnchoredPosition();
  // A pull along the list scrolls it, and the dragger must hear nothing and stay where it was. The
  // later pull, 120 across and only 10 along, goes to the dragger instead.
  Replay("drag 320,310 0,100");
  Step(3);
  EXPECT_GT(list->GetContainerTrans()->GetAnchoredPosition().y, 50);
  EXPECT_EQ(EvalLua("#heard").As<int>(), 0);
  EXPECT_EQ(dragger->GetRectTransform()->GetAnchoredPosition(), rest);
  Replay("drag 320,420 120,-10");
  Step();
  EXPECT_EQ(EvalLua("heard[1]").As<std::string>(), "begin");
  EXPECT_EQ(EvalLua("heard[#heard]").As<std::string>(), "end");
  // The drag component moved its own node with the pointer.
  EXPECT_GT(dragger->GetRectTransform()->GetAnchoredPosition().x, rest.x + 50);
}

TEST_F(ListViewTest, PageDotsOfAListWithoutSnappingMarkTheLastDataIndex) {
  MakeList();
  const auto dots = Spawn(R"({"name": "Dots", "components": [
      {"type": "LoopListViewPageDot", "mTemplate": "Dot", "mShowMethod": "Sprite",
       "mBigDot": "UI/Sprites/Circle.png", "mSmallDot": "UI/Sprites/Box.png", "mSetNativeSize": true}],
      "children": [{"name": "Dot", "active": false, "rect": {}, "components": [{"type": "Image"}]}]})",
                          StageNode::Find("Canvas")->GetTransform())
                        ->GetComponent<LoopListViewPageDot>();
  // The dots get their list before it has a count, so they must follow the change to 3 data
  // entries themselves. Without snapping there is no nearest item, and the last dot, index 2,
  // carries the big sprite.
  dots->SetListView(list);
  list->SetCountAndDataCount(30, 3, true, false, true);
  ASSERT_EQ(dots->Dots().size(), 3u);
  const auto sprite = [&](int index) {
    return dynamic_cast<Image&>(*dots->Dots()[index]).GetSprite()->GetName();
  };
  EXPECT_EQ(sprite(0), "Box");
  EXPECT_EQ(sprite(2), "Circle");
}

TEST_F(ListViewTest, PoolsHideTheirItemsAsTheListSays) {
  for (const char* recovery : {"Move", "Scale"}) {
    SCOPED_TRACE(recovery);
    MakeList("TopToBottom", fmt::format(R"("mRecoveryType": "{}",)", recovery));
    list->InitListView(300, false, nullptr, nullptr);
    Step();
    // A jump to item 200 leaves none of the first items near the view, so they have to go to the
    // pool.
    list->MovePanelToItemIndex(200, 0);
    Step(2);
    int pooled = 0;
    for (const auto& item : list->Pools()[0]->Items()) {
      ++pooled;
      // These two ways of recovery hide an item without deactivating its node: "Move" puts it far
      // away, "Scale" shrinks it to nothing.
      EXPECT_TRUE(item->GetNode()->GetActiveSelf());
      if (std::string_view(recovery) == "Move") {
        EXPECT_EQ(item->GetTransform()->GetLocalPosition(), (Vector3{99999, 99999, 0}));
      } else {
        EXPECT_EQ(item->GetTransform()->GetLocalScale(), Vector3{});
      }
    }
    // Guards the loop above, which would pass without checking anything if the pool were empty.
    EXPECT_GT(pooled, 0);
    // Shown again where the list puts them, at the template's scale.
    list->MovePanelToItemIndex(0, 0);
    EXPECT_EQ(list->GetShownItemByIndex(0)->GetTransform()->GetLocalScale(), Vector3::One());
    EXPECT_EQ(list->GetShownItemByIndex(0)->GetTopY(), 0);
    // Destroyed at once, so that the next pass finds its own list, and not this one, under the
    // same path.
    StageObject::DestroyImmediate(list->GetNode());
  }
}

}  // namespace
}  // namespace ostrel::ui
