#pragma once

#include "core/names.h"
#include "engine/math/rotation.h"

namespace ostrel::core {

/// A cubic curve.
struct Bezier {
  Vector3 p0 = {};
  Vector3 p1 = {};
  Vector3 p2 = {};
  Vector3 p3 = {};
  /// For its user to keep a place on the curve in.
  float t = 0;

  /// The time is clamped to 0..1.
  Vector3 GetPointAtTime(float time) const;
  static Vector3 CalculateBezierPoint(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3);
};

struct QuaternionExtension {
  /// In degrees, and in this order: about y, about x, about z.
  static Vector3 EulerAngles(Quaternion rotation);
};

}  // namespace ostrel::core
