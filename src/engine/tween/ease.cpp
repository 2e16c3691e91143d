#include "engine/tween/ease.h"

#include "engine/math/scalar.h"

namespace ostrel::engine {
namespace {

using scalar::kPi;

/// A ball that falls from 1 and bounces three times, backwards in time.
float Bounce(float t) {
  const float x = (1 - t) * 2.75f;
  const auto hop = [x](float top, float height) { return height - (x - top) * (x - top); };
  if (x < 1) return hop(0, 1);
  return x < 2 ? hop(1.5f, 0.25f) : x < 2.5f ? hop(2.25f, 0.0625f) : hop(2.625f, 0.015625f);
}

/// The "in" form of each family, in the order of the enumeration.
constexpr float (*kFamilies[])(float) = {
    [](float t) { return 1 - std::cos(t * kPi / 2); },
    [](float t) { return t * t; },
    [](float t) { return t * t * t; },
    [](float t) { return t * t * t * t; },
    [](float t) { return t * t * t * t * t; },
    [](float t) { return std::exp2(10 * (t - 1)); },
    [](float t) { return 1 - std::sqrt(1 - t * t); },
    [](float t) { return std::exp2(10 * (t - 1)) * std::cos((t - 1) * 2 * kPi / 0.3f); },
    [](float t) { return t * t * (2.70158f * t - 1.70158f); },
    &Bounce,
};

}  // namespace

float Eased(Ease ease, float t) {
  const size_t index = static_cast<size_t>(ease) - 1;
  if (t <= 0 || t >= 1 || index / 3 >= std::size(kFamilies)) return scalar::Clamp01(t);
  const auto in = kFamilies[index / 3];
  if (index % 3 == 0) return in(t);
  if (index % 3 == 1) return 1 - in(1 - t);
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

}  // namespace ostrel::engine
