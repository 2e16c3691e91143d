/*
 * Checks that the cost of a frame grows about in step with the number of tweens, without
 * allocations.
 */
#include "engine/tween/tweens.h"
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel::engine {
namespace {

using TweenBench = kit::EngineTest;

TEST_F(TweenBench, TweensCostInProportion) {
  const auto frameWithMore = [this](int count) {
    while (count-- > 0)
      Tweens::LocalMove(*StageNode::Create()->GetTransform(), {9, 9, 9}, 1)->SetLoops(-1);
    Step();
    return bench::Measure([this] { Step(); });
  };
  // These 1,000 tweens remain when 9,000 more are added, so ten times the tweens may cost twelve
  // times the frame.
  const double few = frameWithMore(1000);
  bench::Report("a frame of 10,000 tweens, against one of 1,000", frameWithMore(9000) / few, 12);
  bench::Report("allocations in such a frame", bench::CountAllocations([this] { Step(); }), 0);
}

}  // namespace
}  // namespace ostrel::engine
