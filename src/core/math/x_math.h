#pragma once

#include <concepts>

#include "core/math/bounds.h"
#include "engine/math/scalar.h"

namespace ostrel::core {

struct XMath {
  /// The lower bound is tested first, and a NaN passes.
  template <class T>
  static T Clamp(T v, T min, T max) {
    return scalar::Clamp(v, min, max);
  }
  template <std::floating_point T>
  static T Clamp01(T v) {
    return Clamp<T>(v, 0, 1);
  }
  /// To 0..1 as well, despite its name.
  static double Clamp02(double v) { return Clamp01(v); }

  template <std::floating_point T>
  static T Lerp(T from, T to, T t) {
    return (to - from) * Clamp01(t) + from;
  }
  static float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
  /// In degrees, the short way round; the result is not wrapped.
  static float LerpAngle(float a, float b, float t);
  static float Distance(float a, float b) { return std::abs(a - b); }
  template <std::floating_point T>
  static T Ln(T a) {
    return static_cast<T>(std::log(double{a}));
  }
  static bool IsRange(float value, float min, float max) { return min <= value && value <= max; }

  // Between space and the ground plane.
  template <class T>
  static XVector2<T> ToVector2(XVector3<T> v) {
    return {v.x, v.z};
  }
  template <class T>
  static XVector3<T> ToVector3(XVector2<T> v, std::type_identity_t<T> y = 0) {
    return {v.x, y, v.y};
  }
  static Xaabb2D ToAabb2D(const Xaabb3D& v) { return {ToVector2(v.min), ToVector2(v.max)}; }
  static double DistanceP2PSqFast(XVector3D vA, XVector3D vB) {
    return ToVector2(vA - vB).SqrMagnitude();
  }

  // Touching counts. Mind that these two take top and bottom in different orders.
  static bool PointIntersectRect(XVector2F v2Point, float fRectL, float fRectR, float fRectB,
                                 float fRectT);
  /// By the circle's bounding square.
  static bool CircleIntersectRect(XVector2F v2CircleCenter, float fR, float fRectL, float fRectR,
                                  float fRectT, float fRectB);
  /// `nearPoint` is the point of the box that is nearest to the centre.
  static bool CircleIntersectRect(XVector3D center, double radius, const Xaabb3D& aabb,
                                  XVector3D& nearPoint);

  // The target's min edges are inside it, and its max edges are not.
  static bool CheckAabbInside(const Xaabb2D& target, const Xaabb2D& src);
  static bool CheckAabbInside(const Xaabb2D& target, double fX, double fY) {
    return CheckAabbInside(target, fX, fY, fX, fY);
  }
  static bool CheckAabbInside(const Xaabb2D& target, double fMaxX, double fMaxY, double fMinX,
                              double fMinY) {
    return CheckAabbInside(target, Xaabb2D({fMinX, fMinY}, {fMaxX, fMaxY}));
  }
  static bool CheckAabbInside(double targetMaxX, double targetMaxY, double targetMinX,
                              double targetMinY, double fMaxX, double fMaxY, double fMinX,
                              double fMinY) {
    const Xaabb2D target({targetMinX, targetMinY}, {targetMaxX, targetMaxY});
    return CheckAabbInside(target, fMaxX, fMaxY, fMinX, fMinY);
  }
  /// Boxes that touch are not apart.
  static bool CheckAabbOutside(const Xaabb2D& target, const Xaabb2D& src);

  /// Where two segments cross, their ends included; (0, 0) when they do not. Parallel ones never
  /// do.
  static bool LineIntersect2D(double x1, double y1, double x2, double y2, double x3, double y3,
                              double x4, double y4, double& x, double& y);
};

}  // namespace ostrel::core
