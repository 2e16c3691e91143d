/*
 * Checks that nodes with an idle behaviour add little to a frame's time and no allocations.
 */
#include "engine/scene/behaviour.h"
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel::engine {
namespace {

using SceneBench = kit::EngineTest;

TEST_F(SceneBench, IdleNodesCostAFrameNothing) {
  const auto frameWithMore = [this](int count) {
    while (count-- > 0) StageNode::Create()->AddComponent<UIBehaviour>();
    Step();
    return bench::Measure([this] { Step(); });
  };
  // Nodes stay from call to call, so the 99,900 added next bring the total to 100,000.
  const double few = frameWithMore(100);
  bench::Report("a frame with 100,000 idle nodes, against one with 100",
                frameWithMore(99'900) / few, 2);
  bench::Report("allocations in such a frame", bench::CountAllocations([this] { Step(); }), 0);
}

}  // namespace
}  // namespace ostrel::engine
