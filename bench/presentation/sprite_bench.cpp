/*
 * Measures whether the frame time of playing sprite clips grows in proportion to their number, and
 * what such a frame allocates, with a picture strip, its import data and a clip written as
 * resources first.
 */
#include "engine/assets/texture.h"
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel::presentation {
namespace {

using SpriteBench = kit::EngineTest;

TEST_F(SpriteBench, SpriteClipsCostInProportion) {
  // A clip of four frames that loops at the frame rate, so that every frame writes a picture.
  const auto strip = New<Texture2D>(40, 10);
  WriteResource("Strip.png", strip->EncodeToPNG());
  WriteResource("Strip.png.import", R"({"sprites": [
    {"name": "f0", "rect": [0, 0, 10, 10]}, {"name": "f1", "rect": [10, 0, 10, 10]},
    {"name": "f2", "rect": [20, 0, 10, 10]}, {"name": "f3", "rect": [30, 0, 10, 10]}]})");
  WriteResource("Walk.asset", R"({"type": "SpriteClipData", "FPS": 60, "WrapMode": "PingPong",
    "LoopMode": true, "Frames": ["Strip.png#f0", "Strip.png#f1", "Strip.png#f2", "Strip.png#f3"],
    "Events": [{"Index": 3, "Name": "step"}]})");
  Spawn(R"({"components": [{"type": "AnimationManager"}]})");
  // Nothing spawned here is removed, so a second call adds to the first: 1,000 and then 9,000 make
  // 10,000.
  const auto frameWithMore = [this](int count) {
    while (count-- > 0) {
      Spawn(R"({"components": [{"type": "SpriteRenderer"},
        {"type": "Animation2D", "target": ".#SpriteRenderer", "animation": "Walk.asset",
         "autoPlay": true, "flip": "Horizontal"}]})");
    }
    Step(2);
    return bench::Measure([this] { Step(); });
  };
  // Measured in a statement of its own, because C++ leaves open which side of the division below
  // runs first, and this frame must hold just the first 1,000.
  const double few = frameWithMore(1000);
  bench::Report("a frame of 10,000 sprite clips, against one of 1,000", frameWithMore(9000) / few,
                12);
  bench::Report("allocations in such a frame", bench::CountAllocations([this] { Step(); }), 0);
}

}  // namespace
}  // namespace ostrel::presentation
