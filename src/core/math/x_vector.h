/*
 * Supplies two- and three-component vectors over float or double as plain values: operators return
 * new vectors, and mutators such as Add assign such a result back to *this. Lengths and distances
 * come down to Dot through SqrMagnitude, which the tolerant operators also use, sparing the square
 * root. The vector_detail helpers settle what NaN and signed zero do. The two types differ in
 * places, such as Lerp and Equals, so a change to one does not carry over to the other.
 */
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/number.h"
#include "core/names.h"

// Vectors for game logic, independent of the engine's. `==` and `!=` have a tolerance, and are both
// false for a NaN; Equals is exact and goes with GetHashCode. Angles come out in degrees.
namespace ostrel::core {
namespace vector_detail {

/// Unlike those of the standard library, these give NaN when either side is.
template <class T>
T Min(T a, T b) {
  // A NaN in b makes the comparison false, so b comes out by itself; a NaN in a needs the second
  // test.
  return a < b || std::isnan(a) ? a : b;
}
template <class T>
T Max(T a, T b) {
  return a > b || std::isnan(a) ? a : b;
}

/// Alike for both zeros, and for all NaNs.
template <class T>
int32_t Hash(T value) {
  if (value == 0) return 0;
  // NaNs have many bit patterns, so they share the hash of +infinity. XVector3::Equals takes two
  // NaNs as equal and needs their hashes to match.
  if (std::isnan(value)) value = std::numeric_limits<T>::infinity();
  if constexpr (sizeof(T) == 4) {
    return std::bit_cast<int32_t>(value);
  } else {
    const auto bits = std::bit_cast<uint64_t>(value);
    // Folds the high half into the low one: 1.0 has the bits 0x3FF0000000000000 and hashes to
    // 0x3FF00000, where the low half alone would give 0.
    return static_cast<int32_t>(bits ^ (bits >> 32));
  }
}

/// "F" or "f" with a number of decimals (two without), or "G" or nothing for the shortest form.
template <class T>
std::string Format(T value, std::string_view format) {
  if (format.empty() || format == "G" || format == "g") return RealText(value);
  if (format[0] != 'F' && format[0] != 'f') Throw(ErrorKind::Format, "unknown number format");
  return FixedText(value, format.size() == 1 ? 2 : Parse<uint8_t>(format.substr(1)));
}

}  // namespace vector_detail

/// Where it meets a 3-D vector, it is usually the ground plane's (x, z).
template <class T>
struct XVector2 {
  static constexpr double kEpsilon = 1e-05;
  // Compared with a squared distance, so points less than about 1e-05 apart are equal: a gap of
  // 5e-06 squares to 2.5e-11 and passes, one of 2e-05 squares to 4e-10 and does not.
  static constexpr double equalNum = 9.999999e-11;

  T x = 0;
  T y = 0;

  static constexpr XVector2 Zero() { return {}; }
  static constexpr XVector2 One() { return {1, 1}; }
  static constexpr XVector2 UnitX() { return {1, 0}; }
  static constexpr XVector2 UnitY() { return {0, 1}; }
  static constexpr XVector2 Max() { return One() * std::numeric_limits<T>::max(); }

  T SqrMagnitude() const { return Dot(*this); }
  T Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// Zero when it is no longer than kEpsilon.
  XVector2 Normalized() const {
    const T length = Magnitude();
    // (3, 4) has length 5 and gives (0.6, 0.8). The guard keeps a zero vector from being divided
    // by 0; a NaN length fails it and gives NaN.
    return length <= static_cast<T>(kEpsilon) ? Zero() : *this / length;
  }
  XVector2 Inversed() const { return -*this; }

  void Set(T newX, T newY) { *this = {newX, newY}; }
  void Add(XVector2 v) { *this = *this + v; }
  void Add(T dx, T dy) { Add({dx, dy}); }
  void Sub(XVector2 v) { *this = *this - v; }
  void Sub(T dx, T dy) { Sub({dx, dy}); }
  void Mul(XVector2 v) { Mul(v.x, v.y); }
  void Mul(T byX, T byY) { Set(x * byX, y * byY); }
  void Inverse() { *this = Inversed(); }
  void Normalize() { *this = Normalized(); }
  /// The angle is in radians.
  void MoveForward(T angle, T speed) {
    const double wide = angle;
    Add(static_cast<T>(std::cos(wide)) * speed, static_cast<T>(std::sin(wide)) * speed);
  }

  T Dot(XVector2 v) const { return x * v.x + y * v.y; }
  T DistanceSquared(XVector2 b) const { return (*this - b).SqrMagnitude(); }
  T Distance(XVector2 b) const { return (*this - b).Magnitude(); }
  /// The direction from this point to b, in (-180, 180].
  T Angle(XVector2 b) const {
    // From (0, 0) to (0, 2) this is atan2(2, 0), a quarter turn, so the result is 90. Equal points
    // give 0.
    const double radians = std::atan2(double{b.y - y}, double{b.x - x});
    return static_cast<T>(radians) * 180 / std::numbers::pi_v<T>;
  }

  /// Unclamped, unlike that of the 3-D vectors.
  static XVector2 Lerp(XVector2 from, XVector2 to, T t) { return from + (to - from) * t; }
  static T Distance(XVector2 a, XVector2 b) { return a.Distance(b); }
  static T Angle(XVector2 from, XVector2 to) { return from.Angle(to); }

  friend constexpr XVector2 operator+(XVector2 a, XVector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr XVector2 operator-(XVector2 a, XVector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend XVector2 operator+(XVector2 a, std::span<const T> array) { return a + Of(array); }
  friend XVector2 operator-(XVector2 a, std::span<const T> array) { return a - Of(array); }
  friend constexpr XVector2 operator-(XVector2 a) { return {-a.x, -a.y}; }
  friend constexpr XVector2 operator*(XVector2 a, T s) { return {a.x * s, a.y * s}; }
  friend constexpr XVector2 operator*(T s, XVector2 a) { return a * s; }
  friend constexpr XVector2 operator/(XVector2 a, T s) { return {a.x / s, a.y / s}; }
  friend bool operator==(XVector2 a, XVector2 b) { return a.DistanceSquared(b) < equalNum; }
  // Not written as the negation of ==, because a NaN distance has to fail both comparisons. Two
  // equal infinities subtract to NaN, so they fail both as well.
  friend bool operator!=(XVector2 a, XVector2 b) { return a.DistanceSquared(b) >= equalNum; }

  /// A NaN equals nothing.
  bool Equals(XVector2 other) const { return x == other.x && y == other.y; }
  // The shift makes the order count, so (1, 2) and (2, 1) hash differently. Vectors that Equals
  // accepts must hash alike, including +0 and -0.
  int32_t GetHashCode() const { return vector_detail::Hash(x) ^ (vector_detail::Hash(y) << 2); }
  std::string ToString() const {
    return "SimpleVector2(" + FixedText(x, 4) + ", " + FixedText(y, 4) + ")";
  }

 private:
  // Elements past the second are ignored.
  static XVector2 Of(std::span<const T> array) { return {At(array, 0), At(array, 1)}; }
};

// The three-component counterpart, with tolerances held in T itself, checked indexing and helpers
// for projection and movement.
template <class T>
struct XVector3 {
  static constexpr T kEpsilon = static_cast<T>(1e-05);
  static constexpr T equalNum = static_cast<T>(9.999999e-11);

  T x = 0;
  T y = 0;
  T z = 0;

  static constexpr XVector3 Zero() { return {}; }
  static constexpr XVector3 One() { return {1, 1, 1}; }
  static constexpr XVector3 UnitX() { return {1, 0, 0}; }
  static constexpr XVector3 UnitY() { return {0, 1, 0}; }
  static constexpr XVector3 UnitZ() { return {0, 0, 1}; }

  T& operator[](int index) {
    if (index < 0 || index > 2) Throw(ErrorKind::IndexOutOfRange, "Invalid Vector3 index!");
    return index == 0 ? x : index == 1 ? y : z;
  }
  // Goes through a copy to reach the checked overload above, so it returns a value and cannot be
  // used to write.
  T operator[](int index) const { return XVector3(*this)[index]; }

  T SqrMagnitude() const { return Dot(*this); }
  T Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// Zero when it is no longer than kEpsilon.
  XVector3 Normalized() const {
    const T length = Magnitude();
    return length <= kEpsilon ? Zero() : *this / length;
  }
  XVector3 Inversed() const { return -*this; }

  void Set(T newX, T newY, T newZ) { *this = {newX, newY, newZ}; }
  void Set(XVector3 value) { *this = value; }
  void Add(XVector3 v) { *this = *this + v; }
  void Sub(XVector3 v) { *this = *this - v; }
  // This is the static two-argument Scale. The one-argument member calls Mul, so the two do not
  // recurse.
  void Mul(XVector3 v) { *this = Scale(*this, v); }
  void Scale(XVector3 scale) { Mul(scale); }
  void Scale(T scale) { *this = *this * scale; }
  void Inverse() { *this = Inversed(); }
  void Normalize() { *this = Normalized(); }

  T Dot(XVector3 v) const { return x * v.x + y * v.y + z * v.z; }
  T DistanceSquared(XVector3 b) const { return (*this - b).SqrMagnitude(); }
  T Distance(XVector3 b) const { return (*this - b).Magnitude(); }

  static T Dot(XVector3 lhs, XVector3 rhs) { return lhs.Dot(rhs); }
  static T Distance(XVector3 a, XVector3 b) { return a.Distance(b); }
  static XVector3 Scale(XVector3 a, XVector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static XVector3 Cross(XVector3 l, XVector3 r) {
    return {l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x};
  }
  // Works per component, so the result may be neither input: (1, 5, 2) and (3, 4, 2) give (1, 4,
  // 2).
  static XVector3 Min(XVector3 l, XVector3 r) { return Each(l, r, &vector_detail::Min<T>); }
  static XVector3 Max(XVector3 l, XVector3 r) { return Each(l, r, &vector_detail::Max<T>); }

  /// Clamped.
  static XVector3 Lerp(XVector3 from, XVector3 to, T t) {
    return from + (to - from) * Clamp(t, 0, 1);
  }

  /// Unsigned. A vector without a direction is perpendicular to all.
  static T Angle(XVector3 from, XVector3 to) {
    // Rounding can put the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp. A vector no longer than kEpsilon normalizes to zero, so the cosine is 0 and
    // the angle 90.
    const double cosine = Clamp(from.Normalized().Dot(to.Normalized()), -1, 1);
    return static_cast<T>(std::acos(cosine) * static_cast<T>(57.29578));
  }

  // Dividing by the squared length means onNormal need not be a unit vector: (2, 3, 0) onto (4, 0,
  // 0) has dot product 8 and gives (32, 0, 0) / 16 = (2, 0, 0).
  static XVector3 Project(XVector3 vector, XVector3 onNormal) {
    const T squared = onNormal.SqrMagnitude();
    return squared == 0 ? Zero() : onNormal * vector.Dot(onNormal) / squared;
  }
  // Keeps the part perpendicular to excludeThis: (4, 0, 0) and (2, 3, 0) give (0, 3, 0). The
  // direction comes first here but second in Project.
  static XVector3 Exclude(XVector3 excludeThis, XVector3 fromThat) {
    return fromThat - Project(fromThat, excludeThis);
  }

  static XVector3 MoveTowards(XVector3 current, XVector3 target, T maxDistanceDelta) {
    const XVector3 way = target - current;
    const T length = way.Magnitude();
    // Returning target itself ends a series of calls on it exactly. From the origin to (10, 0, 0),
    // a step of 3 gives (3, 0, 0) and one of 12 the target. The second test keeps a negative step
    // from dividing by a zero length.
    if (length <= maxDistanceDelta || length == 0) return target;
    return current + way / length * maxDistanceDelta;
  }

  static XVector3 ClampMagnitude(XVector3 vector, T maxLength) {
    return vector.SqrMagnitude() > maxLength * maxLength ? vector.Normalized() * maxLength : vector;
  }

  /// One step of a critically damped spring, which never passes the target.
  static XVector3 SmoothDamp(XVector3 current, XVector3 target, XVector3& currentVelocity,
                             T smoothTime, T maxSpeed = 1, T deltaTime = 0.02f) {
    smoothTime = vector_detail::Max(static_cast<T>(0.0001), smoothTime);
    const T omega = 2 / smoothTime;
    const T s = omega * deltaTime;
    // Approximates exp(-s) without calling it: s = 0.04 gives about 0.9608.
    const T decay =
        1 / (1 + s + s * (s * static_cast<T>(0.48)) + s * (s * (s * static_cast<T>(0.235))));
    // When the gap is longer than maxSpeed * smoothTime, the step aims at current - change, a
    // point short of the target, which limits the speed.
    const XVector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const XVector3 push = (currentVelocity + omega * change) * deltaTime;
    // On one axis with current 0, target 1, no velocity, smoothTime 1 and the defaults, change is
    // -1 and push -0.04, so next is 1 - 1.04 * 0.9608, about 0.00075, and the velocity becomes
    // about 0.077.
    const XVector3 next = (current - change) + (change + push) * decay;
    // Positive once next lies beyond the target as seen from current. The velocity is then cleared
    // along with the snap, or it would carry the next call onward. The caller must keep
    // currentVelocity between calls.
    const bool hasPassed = (target - current).Dot(next - target) > 0;
    currentVelocity = hasPassed ? Zero() : (currentVelocity - omega * push) * decay;
    return hasPassed ? target : next;
  }

  friend XVector3 operator+(XVector3 a, XVector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend XVector3 operator-(XVector3 a, XVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend XVector3 operator+(XVector3 a, T s) { return a + XVector3{s, s, s}; }
  friend XVector3 operator-(XVector3 a, T s) { return a - XVector3{s, s, s}; }
  friend XVector3 operator-(XVector3 a) { return {-a.x, -a.y, -a.z}; }
  friend XVector3 operator*(XVector3 a, T s) { return {a.x * s, a.y * s, a.z * s}; }
  friend XVector3 operator*(T s, XVector3 a) { return a * s; }
  friend XVector3 operator/(XVector3 a, T s) { return {a.x / s, a.y / s, a.z / s}; }
  friend bool operator==(XVector3 a, XVector3 b) { return a.DistanceSquared(b) < equalNum; }
  friend bool operator!=(XVector3 a, XVector3 b) { return a.DistanceSquared(b) >= equalNum; }

  /// Here, unlike in two dimensions, a NaN equals a NaN.
  bool Equals(XVector3 other) const {
    const auto same = [](T a, T b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(x, other.x) && same(y, other.y) && same(z, other.z);
  }
  int32_t GetHashCode() const {
    using vector_detail::Hash;
    return Hash(x) ^ (Hash(y) << 2) ^ (Hash(z) >> 2);
  }
  std::string ToString(std::string_view format = "F") const {
    using vector_detail::Format;
    return "(" + Format(x, format) + ", " + Format(y, format) + ", " + Format(z, format) + ")";
  }

 private:
  static T Clamp(T v, T min, T max) { return v < min ? min : v > max ? max : v; }
  static XVector3 Each(XVector3 a, XVector3 b, T (*f)(T, T)) {
    return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
  }
};

using XVector2D = XVector2<double>;
using XVector2F = XVector2<float>;
using XVector3D = XVector3<double>;
using XVector3F = XVector3<float>;

}  // namespace ostrel::core
