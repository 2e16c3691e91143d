/*
 * Builds and evaluates curves made of cubic pieces between keyframes, and describes both types for
 * reflection. Evaluate trusts the keys to be in order of time and doesn't sort them.
 */
#include "engine/math/curve.h"

#include "reflect/type_builder.h"

namespace ostrel::engine {

KeyedCurve KeyedCurve::Linear(float startTime, float startValue, float endTime, float endValue) {
  // Equal times would divide by zero, so they get a flat slope.
  const float slope = startTime == endTime ? 0 : (endValue - startValue) / (endTime - startTime);
  return {{{startTime, startValue, 0, slope}, {endTime, endValue, slope, 0}}};
}

KeyedCurve KeyedCurve::EaseInOut(float startTime, float startValue, float endTime, float endValue) {
  // Zero tangents at both ends give a slow start and finish: a quarter of the way through time,
  // the value has covered 0.156 of its range.
  return {{{startTime, startValue}, {endTime, endValue}}};
}

float KeyedCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // Stops at the first key later than `time`. Of several keys at one time the last therefore wins,
  // and the span below is above zero.
  size_t next = 0;
  while (next < keys.size() && keys[next].time <= time) ++next;
  if (next == 0) return keys.front().value;
  if (next == keys.size()) return keys.back().value;

  const Keyframe& from = keys[next - 1];
  const Keyframe& to = keys[next];
  // An infinite slope would spoil the sum below.
  if (std::isinf(from.outTangent) || std::isinf(to.inTangent)) return from.value;
  const float span = to.time - from.time;
  const float t = (time - from.time) / span;
  const float rest = 1 - t;
  // Slopes are per unit of time, hence the factor `span`. On a line from (0, 0) to (2, 4) at time
  // 0.5, the first part gives 0.625 and the tangents add 0.375, which makes 1.
  return from.value + (to.value - from.value) * t * t * (3 - 2 * t) +
         span * t * rest * (from.outTangent * rest - to.inTangent * t);
}

void Keyframe::Describe(TypeBuilder<Keyframe>& type) {
  type.Constructor<float, float, float, float>()
      .Defaults(0, 0)
      .Field("time", &Self::time)
      .Field("value", &Self::value)
      .Field("inTangent", &Self::inTangent)
      .Field("outTangent", &Self::outTangent);
}

void KeyedCurve::Describe(TypeBuilder<KeyedCurve>& type) {
  type.Constructor<std::vector<Keyframe>>()
      .Field("keys", &Self::keys)
      .StaticMethod("Linear", &Linear)
      .StaticMethod("EaseInOut", &EaseInOut)
      .Method("Evaluate", &Self::Evaluate);
}

}  // namespace ostrel::engine
