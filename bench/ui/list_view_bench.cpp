/*
 * Checks that a frame of scrolling costs a list of 100,000 items about what it costs one of 100,
 * and that the item nodes are reused. Both lists live under one canvas, and only the one being
 * measured is active. A scroller moves the content directly, without input events, and every move
 * is followed by one step of the engine. The nodes are noted after a short run-in and again 1,500
 * frames later.
 */
#include <fmt/core.h>

#include <set>

#include "kit/engine_test.h"
#include "kit/figure.h"
#include "ui/list/list_view.h"

namespace ostrel::ui {
namespace {

class ListViewBench : public kit::EngineTest {
 protected:
  /// A list of `count` items of 40 and a gap of 10 in a view of 400, scrolled by hand.
  Weak<LoopListView> MakeList(std::string_view name, int count) {
    const auto node = Spawn(fmt::format(R"({{"name": "{}", "rect": {{"sizeDelta": [300, 400]}},
      "components": [{{"type": "Image"}}, {{"type": "RectMask"}},
        {{"type": "ScrollRect", "content": "Content", "inertia": false}},
        {{"type": "LoopListView",
          "mItemBlueprintDataList": [{{"itemBlueprint": "Item", "padding": 10}}]}}],
      "children": [
        {{"name": "Content", "rect": {{"anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}}},
        {{"name": "Item", "rect": {{"sizeDelta": [280, 40]}}, "components": [{{"type": "Image"}}]}}]}})",
                                        name, ""),
                            canvas->GetTransform());
    const auto list = node->GetComponent<LoopListView>();
    // The view needs the count before it can lay out any items; the step after it gives the list a
    // frame to do so before a test moves its content.
    list->InitListView(count, false, nullptr, nullptr);
    Step();
    return list;
  }

  /// One frame in which only this list runs, its content moved on by a few units.
  struct Scroller {
    Weak<LoopListView> list;
    // Units a frame; the sign is the direction, and it is kept from one frame to the next.
    float speed = 7;

    void Frame(ListViewBench& bench) {
      const auto content = list->GetContainerTrans();
      Vector2 position = content->GetAnchoredPosition();
      const float end = content->GetRect().height - 400;
      // Turns round before an end is passed, so the position stays between 0 and end. With content
      // 5,000 high, end is 4,600: from 4,599 a step of 7 would reach 4,606, so the list goes back
      // to 4,592.
      if (position.y + speed > end || position.y + speed < 0) speed = -speed;
      position.y += speed;
      content->SetAnchoredPosition(position);
      bench.Step();
    }
  };

  std::set<const StageNode*> Items(const Weak<LoopListView>& list) const {
    std::set<const StageNode*> items;
    for (const auto& child : list->GetContainerTrans()->ChildNodes()) items.insert(child.Get());
    return items;
  }

  void SetUp() override {
    // The base is set up first, then the canvas, which MakeList needs as the parent of each list.
    EngineTest::SetUp();
    canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}]})");
  }

  Weak<StageNode> canvas;
};

TEST_F(ListViewBench, SteadyScrolling) {
  const auto large = MakeList("Large", 100000);
  const auto small = MakeList("Small", 100);
  Scroller largeScroller{large};
  Scroller smallScroller{small};
  const auto only = [&](const Weak<LoopListView>& list) {
    large->GetNode()->SetActive(list == large);
    small->GetNode()->SetActive(list == small);
  };

  // Over both ends of the small list and well into the large one.
  only(large);
  // A run-in of 350 units, or 7 items of 50, lets the list make the nodes it needs for scrolling
  // before they are noted.
  for (int i = 0; i < 50; ++i) largeScroller.Frame(*this);
  const auto before = Items(large);
  // Moves on by 10,500 units, so some 210 items pass through the view.
  for (int i = 0; i < 1500; ++i) largeScroller.Frame(*this);
  const auto after = Items(large);
  std::vector<const StageNode*> changed;
  std::ranges::set_symmetric_difference(before, after, std::back_inserter(changed));
  bench::Report("item nodes made or destroyed in 1,500 frames of scrolling",
                static_cast<double>(changed.size()), 0);

  bench::Compare(
      "a frame of steady scrolling, 100,000 items / 100 items", 1.5,
      [&] {
        only(large);
        // Twenty frames a run spread the cost of switching the lists, which is paid once.
        for (int i = 0; i < 20; ++i) largeScroller.Frame(*this);
      },
      [&] {
        only(small);
        for (int i = 0; i < 20; ++i) smallScroller.Frame(*this);
      });
}

}  // namespace
}  // namespace ostrel::ui
