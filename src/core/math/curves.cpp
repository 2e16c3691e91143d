/*
 * Evaluates cubic Bezier curves and turns a quaternion into Euler angles.
 */
#include "core/math/curves.h"

#include "engine/math/scalar.h"

namespace ostrel::core {

Vector3 Bezier::GetPointAtTime(float time) const {
  return CalculateBezierPoint(scalar::Clamp01(time), p0, p1, p2, p3);
}

Vector3 Bezier::CalculateBezierPoint(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
  // The four weights add up to 1, with all of it on p0 at t 0 and on p3 at t 1. A t outside 0..1
  // extrapolates.
  const float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Vector3 QuaternionExtension::EulerAngles(Quaternion rotation) {
  const auto [x, y, z, w] = rotation;
  const float aboutX = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y));
  const float sine = 2 * (w * y - z * x);
  // Rounding can push the sine past 1, where asin gives NaN, so it is pinned to a quarter turn.
  const float aboutY = std::abs(sine) < 1 ? std::asin(sine) : scalar::Sign(sine) * scalar::kPi / 2;
  const float aboutZ = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z));
  return Vector3{aboutY, aboutX, aboutZ} * 57.29578f;
}

}  // namespace ostrel::core
