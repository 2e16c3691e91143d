/*
 * Checks that scrolling a grid costs the same however many cells it has, and that it keeps its
 * cell nodes instead of making new ones. Two grids, of 100,000 and 100 cells, are moved by wheel
 * events, one notch a frame. The large one scrolls a whole round before its nodes are noted; they
 * are compared with those left after the timing.
 */
#include <set>

#include "kit/engine_test.h"
#include "kit/figure.h"
#include "ui/grid/loop_scroller_view.h"

namespace ostrel::ui {
namespace {

class GridBench : public kit::EngineTest {
 protected:
  GridBench() {
    settings.game.windowWidth = 640;
    settings.game.windowHeight = 480;
  }

  /// A grid of four columns of 100 x 70 cells behind a viewport of 460 x 400.
  Weak<LoopScrollerView> Make(int count, float line) {
    const auto canvas = Spawn(R"({"components": [{"type": "Canvas"}]})");
    const auto node = Spawn(R"({"rect": {"sizeDelta": [460, 400]},
      "components": [{"type": "Image"}, {"type": "RectMask"},
        {"type": "LoopScrollerView", "content": "Content",
         "templateSource": {"template": "Content/Cell"}, "scrollbarVertical": {"enable": true},
         "scrollLayoutInfo": {"layoutType": "Grid", "constraint": "FixedColumnCount",
                              "constraintCount": 4, "spacing": [10, 10]}}],
      "children": [{"name": "Content", "rect": {}, "children": [
        {"name": "Cell", "active": false, "rect": {"sizeDelta": [100, 70]},
         "components": [{"type": "Image"}]}]}]})",
                            canvas->GetTransform());
    const auto grid = node->GetComponent<LoopScrollerView>();
    grid->SetCount(count, false);
    // The bench scrolls to and fro over 15 rows below this one, 5 of which are in view.
    grid->SetLineIndex(line, ItemCreateType::MoveTo, true);
    return grid;
  }

  /// A frame in which the wheel moves the grid by a notch of 30 units, up or down.
  static std::function<void()> Scrolling(const Weak<LoopScrollerView>& grid) {
    const auto wheel = New<PointerEventData>();
    return [grid, wheel, frame = 0]() mutable {
      // Forty frames one way, then forty back. Forty notches of 30 units are 1,200, or 15 rows of
      // 80 (a cell of 70 and a gap of 10), so 80 frames end where they began and the grid stays
      // clear of its ends.
      wheel->scrollDelta = {0, (frame++ / 40) % 2 == 0 ? -1.0f : 1.0f};
      grid->OnScroll(*wheel);
      Engine::Step();
    };
  }

  // The addresses serve only to tell nodes apart and are not followed, so a set may outlive its
  // nodes.
  static std::set<const StageNode*> Cells(const LoopScrollerView& grid) {
    std::set<const StageNode*> cells;
    const Transform& content = *grid.content;
    for (int i = 0; i < content.GetChildCount(); ++i)
      cells.insert(content.GetChild(i)->GetNode().Get());
    return cells;
  }
};

TEST_F(GridBench, SteadyScrolling) {
  const auto many = Make(100000, 12000);
  const auto few = Make(100, 2);
  const auto scrollMany = Scrolling(many);
  const auto scrollFew = Scrolling(few);
  for (int i = 0; i < 80; ++i) scrollMany();
  const std::set<const StageNode*> before = Cells(*many);
  bench::Compare("a frame of scrolling a grid of 100,000 cells / of 100", 1.5, scrollMany,
                 scrollFew);
  std::vector<const StageNode*> changed;
  // Keeps the nodes found in just one of the sets, so a cell replaced by another counts twice.
  // Both inputs must be sorted, which a std::set is.
  std::ranges::set_symmetric_difference(before, Cells(*many), std::back_inserter(changed));
  bench::Report("cells created or destroyed while scrolling", static_cast<double>(changed.size()),
                0);
}

}  // namespace
}  // namespace ostrel::ui
