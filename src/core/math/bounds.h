#pragma once

#include "core/math/x_vector.h"

// Shapes for game logic. The ground is the x-z plane, and the tests named Fast ignore y.
namespace ostrel::core {

template <class T>
struct Xaabb2 {
  using Vector = XVector2<T>;

  Vector max;
  Vector min;

  Xaabb2() = default;
  Xaabb2(Vector min, Vector max) : max(max), min(min) {}

  /// Turns it inside out, so that the first AddPoint makes it that point.
  Xaabb2& Reset() {
    min = Vector::One() * std::numeric_limits<T>::infinity();
    max = -min;
    return *this;
  }
  Xaabb2& AddPoint(Vector v) {
    max = {vector_detail::Max(max.x, v.x), vector_detail::Max(max.y, v.y)};
    min = {vector_detail::Min(min.x, v.x), vector_detail::Min(min.y, v.y)};
    return *this;
  }
  Vector Center() const { return (max + min) / 2; }
};

template <class T>
struct Xaabb3 {
  using Vector = XVector3<T>;

  /// Where a point lies in a box.
  enum Nearest { kOutside = -1, kAtCenter, kMaxZ, kMinZ, kMinX, kMaxX };

  Vector max;
  Vector min;

  Xaabb3() = default;
  Xaabb3(Vector min, Vector max) : max(max), min(min) {}
  Xaabb3(T x1, T y1, T z1) : max{x1, y1, z1}, min(max) {}

  /// Turns it inside out, so that the first AddPoint makes it that point.
  Xaabb3& Reset() {
    min = Vector::One() * std::numeric_limits<T>::infinity();
    max = -min;
    return *this;
  }
  Xaabb3& AddPoint(Vector v) { return *this = {Vector::Min(min, v), Vector::Max(max, v)}; }
  Xaabb3& AddPoint(T x, T y, T z) { return AddPoint({x, y, z}); }
  Vector Center() const { return (max + min) / 2; }
  static void AabbGetCenter(Vector& pt, const Xaabb3& aabb) { pt = aabb.Center(); }

  /// For a point strictly inside, the nearest edge and the nearest point on it, at y 0. Ties go to
  /// the x edges, then to max z and to min x.
  static Nearest AabbContainsPointFast(Vector p, const Xaabb3& aabb, Vector& v3CrossPoint) {
    const auto& [max, min] = aabb;
    const auto result = [&](Nearest nearest, Vector point) {
      v3CrossPoint = point;
      return nearest;
    };
    if (!(min.x < p.x && p.x < max.x && min.z < p.z && p.z < max.z)) return result(kOutside, {});
    if (p == aabb.Center()) return result(kAtCenter, aabb.Center());

    const Vector toMin = p - min;
    const Vector toMax = max - p;
    const Vector toEdge = Vector::Min(toMin, toMax);
    if (toEdge.x > toEdge.z) {
      return toMax.z <= toMin.z ? result(kMaxZ, {p.x, 0, max.z}) : result(kMinZ, {p.x, 0, min.z});
    }
    return toMin.x <= toMax.x ? result(kMinX, {min.x, 0, p.z}) : result(kMaxX, {max.x, 0, p.z});
  }

  friend Xaabb3 operator+(const Xaabb3& a, const Xaabb3& b) {
    return {a.min + b.min, a.max + b.max};
  }
  friend Xaabb3 operator-(const Xaabb3& a, const Xaabb3& b) {
    return {a.min - b.min, a.max - b.max};
  }
  friend Xaabb3 operator+(Vector v, const Xaabb3& box) { return box + Xaabb3(v, v); }
  /// The box moved by -v, though the vector stands on the left.
  friend Xaabb3 operator-(Vector v, const Xaabb3& box) { return box - Xaabb3(v, v); }
  friend bool operator==(const Xaabb3& a, const Xaabb3& b) {
    return a.min == b.min && a.max == b.max;
  }
  friend bool operator!=(const Xaabb3& a, const Xaabb3& b) {
    return a.min != b.min || a.max != b.max;
  }
};

using Xaabb2D = Xaabb2<double>;
using Xaabb2F = Xaabb2<float>;
using Xaabb3D = Xaabb3<double>;
using Xaabb3F = Xaabb3<float>;

struct XCapsule3D {
  XVector3D center1 = {};
  XVector3D center2 = {};
  double radius = 1;

  void AddVector(XVector3D v3Dsrc) { *this = *this + v3Dsrc; }
  void Update(const XCapsule3D& capsrc, XVector3D v3Fsrc) { *this = capsrc + v3Fsrc; }
  friend XCapsule3D operator+(const XCapsule3D& capsrc, XVector3D v3Fsrc) {
    return {capsrc.center1 + v3Fsrc, capsrc.center2 + v3Fsrc, capsrc.radius};
  }

  /// Upright from the box's centre to its top, and as wide as the box's longer side.
  static void CapsuleFromAabb(XCapsule3D& cap, const Xaabb3F& aabb);
  /// By the first centres alone. `pDist` is their distance when they touch, and 0 otherwise.
  static bool CapsuleIntersectCapsuleFast(const XCapsule3D& cap1, const XCapsule3D& cap2,
                                          double& pDist);
};

struct XCollision {
  /// A circle.
  struct Sphere {
    XVector2F center;
    float radius = 0;
  };
};

struct XRect {
  float l = 0;
  float t = 0;
  float r = 0;
  float b = 0;
};

}  // namespace ostrel::core
