/*
 * Compares a frame of 1,000 looping timeline directors with one of 100 and counts the allocations
 * of the larger one.
 */
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel::presentation {
namespace {

using TimelineBench = kit::EngineTest;

TEST_F(TimelineBench, DirectorsCostInProportion) {
  const auto frameWithMore = [this](int count) {
    while (count-- > 0) {
      Spawn(R"({"components": [{"type": "ClipletDirector", "playOnAwake": true, "wrapMode": "Loop",
        "bindings": {"Move": "."}, "timeline": {"tracks": [
          {"type": "CommonMoveLineTrack", "name": "Move", "clips": [{"duration": 1, "asset":
            {"type": "CommonMoveLineClip", "template": {"EndPosition": [9, 9, 9]}}}]}]}}]})");
    }
    Step();
    return bench::Measure([this] { Step(); });
  };
  // This has to run first: the 900 added below join these 100, so the second frame holds ten times
  // as many, and a cost in proportion gives about 10, within the 12.
  const double few = frameWithMore(100);
  bench::Report("a frame of 1,000 directors, against one of 100", frameWithMore(900) / few, 12);
  bench::Report("allocations in such a frame", bench::CountAllocations([this] { Step(); }), 0);
}

}  // namespace
}  // namespace ostrel::presentation
