#pragma once

#include <vector>

#include "engine/math/vectors.h"

namespace ostrel::engine {

struct Keyframe {
  OSTREL_STRUCT(Keyframe, "Stagehost")

  float time = 0;
  float value = 0;
  /// Slopes; an infinite one holds the value until the next key.
  float inTangent = 0;
  float outTangent = 0;
};

/// A Hermite curve through keys in order of time, level beyond its ends. Without keys it is 0.
struct KeyedCurve {
  OSTREL_STRUCT(KeyedCurve, "Stagehost")

  std::vector<Keyframe> keys;

  static KeyedCurve Linear(float startTime, float startValue, float endTime, float endValue);
  static KeyedCurve EaseInOut(float startTime, float startValue, float endTime, float endValue);

  float Evaluate(float time) const;
};

}  // namespace ostrel::engine
