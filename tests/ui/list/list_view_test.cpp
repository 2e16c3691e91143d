#include <fmt/core.h>

#include <random>
#include <set>

#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/input/event_system.h"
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
  ListViewTest() {
    settings.game.windowWidth = 640;
    settings.game.windowHeight = 480;
  }

  void SetUp() override {
    EngineTest::SetUp();
    const auto canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
                                 {"type": "GraphicRaycaster"}]})");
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

  Weak<LuaportLoopListView> MakeList(std::string_view arrangement = "TopToBottom",
                                     std::string_view extra = "") {
    const bool vertical = arrangement == "TopToBottom" || arrangement == "BottomToTop";
    const auto node = Spawn(fmt::format(R"({{"name": "List",
      "rect": {{"sizeDelta": [300, 400]}},
      "components": [{{"type": "Image", "color": "#202020"}}, {{"type": "RectMask"}},
        {{"type": "ScrollRect", "content": "Content", "movementType": "Clamped"}},
        {{"type": "LuaportLoopListView", "mArrangeType": "{}", {}
          "mItemBlueprintDataList": [{{"itemBlueprint": "Item", "padding": 10}}]}}],
      "children": [
        {{"name": "Content", "rect": {{"anchorMin": [0, 0], "anchorMax": [{}, {}],
          "sizeDelta": [0, 0]}}}},
        {{"name": "Item", "rect": {{"sizeDelta": [{}, {}]}},
          "components": [{{"type": "Image"}}]}}]}})",
                                        arrangement, extra, vertical ? 1 : 0, vertical ? 0 : 1,
                                        vertical ? 280 : 40, vertical ? 40 : 280),
                            StageNode::Find("Canvas")->GetTransform());
    list = node->GetComponent<LuaportLoopListView>();
    RunLua("list = Host.Stagehost.StageNode.Find('Canvas/List'):GetComponent(Host.LuaportLoopListView)"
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

  Weak<LuaportLoopListView> list;
};

/// Raises a test failure for each way in which the list differs from what it should show.
class ListChecker {
 public:
  ListChecker(LoopListView& list, ::testing::Test& /*test*/) : list_(list) {}

  void Check(const std::string& step, const std::function<int(int)>& reportedDataIndex) {
    SCOPED_TRACE(step);
    const auto content = list_.GetContainerTrans();
    const int count = list_.GetItemTotalCount();
    std::set<const LoopListViewItem*> shown;
    float viewTop = 0;
    float viewBottom = -list_.GetViewPortHeight();
    for (int i = 0; i < list_.GetShownItemCount(); ++i) {
      const auto item = list_.GetShownItemByIndex(i);
      ASSERT_TRUE(item);
      ASSERT_TRUE(shown.insert(item.Get()).second) << "shown twice";
      EXPECT_TRUE(item->GetNode()->GetActiveSelf());
      EXPECT_EQ(item->GetNode()->GetName(), std::to_string(item->mItemIndex));
      EXPECT_EQ(item->mUserIntData1, list_.GetShowedIndex(item->mItemIndex));
      EXPECT_EQ(reportedDataIndex(item->GetNode()->GetInstanceID()), item->mUserIntData1);
      EXPECT_GE(item->mItemIndex, 0);
      EXPECT_LT(item->mItemIndex, count);
      if (i > 0) {
        const auto before = list_.GetShownItemByIndex(i - 1);
        EXPECT_EQ(item->mItemIndex, before->mItemIndex + 1);
        EXPECT_EQ(item->GetTopY(), before->GetBottomY() - before->mPadding) << item->mItemIndex;
      }
      // Within the content, and the first item at its start.
      EXPECT_LE(item->GetTopY(), 0) << item->mItemIndex;
      EXPECT_LE(-item->GetBottomY(), content->GetRect().height) << item->mItemIndex;
      if (item->mItemIndex == 0) EXPECT_EQ(item->GetTopY(), 0);
    }
    if (count > 0) {
      ASSERT_GT(list_.GetShownItemCount(), 0);
      const auto first = list_.GetShownItemByIndex(0);
      const auto last = list_.GetShownItemByIndex(list_.GetShownItemCount() - 1);
      const float firstTop = list_.GetItemCornerPosInViewPort(first, ItemCornerEnum::LeftTop).y;
      const float firstBottom =
          list_.GetItemCornerPosInViewPort(first, ItemCornerEnum::LeftBottom).y;
      const float lastTop = list_.GetItemCornerPosInViewPort(last, ItemCornerEnum::LeftTop).y;
      const float lastBottom =
          list_.GetItemCornerPosInViewPort(last, ItemCornerEnum::LeftBottom).y;
      // Filled to the creation distance on both sides, and nothing beyond the recycle distance.
      if (first->mItemIndex > 0) EXPECT_GE(firstTop - viewTop, 200) << first->mItemIndex;
      if (last->mItemIndex < count - 1) EXPECT_GE(viewBottom - lastBottom, 200);
      EXPECT_LE(firstBottom - viewTop, 300);
      EXPECT_LE(viewBottom - lastTop, 300);
      EXPECT_EQ(content->GetRect().height, list_.GetContentPanelSize());
    }
    // Every item node is either shown or waits, hidden, in exactly one place of one pool.
    std::set<const LoopListViewItem*> pooled;
    for (const ItemPool* pool : list_.Pools()) {
      for (const auto& item : pool->Items()) {
        if (!item) continue;
        EXPECT_TRUE(pooled.insert(item.Get()).second) << "pooled twice";
        EXPECT_FALSE(shown.contains(item.Get())) << "pooled and shown";
      }
    }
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
};

TEST_F(ListViewTest, KeepsTheRightItemsInPlaceThroughRandomSteps) {
  MakeList();
  RunLua(R"(
    hookAction = nil
    feed.onAdd = function()
      local action = hookAction
      hookAction = nil
      if action then action() end
    end)");
  RunLua("list:InitListView(300, false, nil, nil)");
  Step();
  ListChecker checker(*list, *this);
  const auto reported = [&](int id) {
    const Value value = EvalLua(fmt::format("feed.added[{}]", id));
    return value.IsNone() ? -1 : value.As<int>();
  };
  checker.Check("start", reported);

  std::mt19937 random(20261229);
  const auto upTo = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 400 && !HasFatalFailure(); ++step) {
    const int count = list->GetItemTotalCount();
    std::string what;
    switch (upTo(9)) {
      case 0:
      case 1: {
        const float most = std::max(list->GetContainerTrans()->GetRect().height - 400, 0.f);
        const float y = static_cast<float>(upTo(static_cast<int>(most) + 1));
        what = fmt::format("scroll to {}", y);
        list->GetContainerTrans()->SetAnchoredPosition({0, y});
        break;
      }
      case 2: {
        what = "fling";
        list->GetScrollRect()->velocity = {0, static_cast<float>(upTo(8000) - 4000)};
        break;
      }
      case 3: {
        const int index = count > 0 ? upTo(count + 5) : 0;
        const float offset = static_cast<float>(upTo(600));
        what = fmt::format("jump to {} by {}", index, offset);
        list->MovePanelToItemIndex(index, offset);
        break;
      }
      case 4: {
        if (list->GetShownItemCount() == 0) continue;
        const auto item = list->GetShownItemByIndex(upTo(list->GetShownItemCount()));
        const float height = static_cast<float>(20 + upTo(100));
        what = fmt::format("resize {} to {}", item->mItemIndex, height);
        item->GetCachedRectTransform()->SetSizeDelta({280, height});
        list->OnItemSizeChanged(item->mItemIndex);
        break;
      }
      case 5: {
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
            "local first = list:GetShownItemByIndex(0); if first then list:RefreshItemByItemIndex(first.ItemIndex) end",
        };
        const std::string action = kActions[upTo(5)];
        what = "from the hook " + action;
        RunLua(fmt::format("math.randomseed({}); hookAction = function() {} end", step, action));
        list->MovePanelToItemIndex(count > 0 ? upTo(count) : 0, 0);
        RunLua("hookAction = nil");
        break;
      }
    }
    Step(1 + upTo(3));
    // The list follows the content in the next frame; let a fling and the clamping settle first.
    list->GetScrollRect()->StopMovement();
    Step(2);
    checker.Check(fmt::format("step {}: {}", step, what), reported);
  }
}


}  // namespace
}  // namespace ostrel::ui
