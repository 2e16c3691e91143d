/*
 * Small value types for the engine's geometry: vectors of floats and of integers, a ray and a
 * rectangle. Their operators take operands by value and build new results, and the compound forms
 * such as `+=` assign such a result back. Lengths, distances and the approximate `==` of Vector2
 * and Vector3 all come down to SqrMagnitude, so a change there reaches each of them. Rays and
 * rectangles are made of these parts and keep whatever they are given, without normalizing it.
 */
#pragma once

#include <cmath>
#include <string>

#include "reflect/object.h"

// Space is left-handed: +x right, +y up, +z forward. Angles are in degrees. The `==` of vectors is
// approximate (a squared distance below 1e-10); Equals is exact.
namespace ostrel::engine {

struct Vector2 {
  OSTREL_STRUCT(Vector2, "Stagehost")

  float x = 0;
  float y = 0;

  static constexpr Vector2 One() { return {1, 1}; }

  // Every index but 0 means y, so the caller has to keep `axis` to 0 or 1.
  float& operator[](int axis) { return axis == 0 ? x : y; }
  float operator[](int axis) const { return axis == 0 ? x : y; }
  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// Zero when it is too short to have a direction.
  Vector2 Normalized() const;
  bool Equals(Vector2 other) const { return x == other.x && y == other.y; }
  std::string ToString() const;

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  // Values of `t` outside 0 to 1 run on past the ends: from 2 to 4, a `t` of 1.5 gives 5.
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static Vector2 Min(Vector2 a, Vector2 b);
  static Vector2 Max(Vector2 a, Vector2 b);

  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  // Scales axis by axis, (2, 3) * (4, 5) being (8, 15); Dot is the one that sums.
  friend Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  friend Vector2 operator*(Vector2 a, float k) { return {a.x * k, a.y * k}; }
  friend Vector2 operator*(float k, Vector2 a) { return a * k; }
  // A `k` of zero raises no error: it gives infinities, or NaN where the component is zero too.
  friend Vector2 operator/(Vector2 a, float k) { return {a.x / k, a.y / k}; }
  Vector2& operator+=(Vector2 other) { return *this = *this + other; }
  Vector2& operator-=(Vector2 other) { return *this = *this - other; }
  Vector2& operator*=(float k) { return *this = *this * k; }
  // Two vectors less than about 0.00001 apart are equal. This is not transitive, so it suits
  // neither hash keys nor sorting. From 128 upward neighbouring floats lie farther apart than
  // that, so there it accepts only identical components. A vector with a NaN or an infinite
  // component does not even equal itself, as the difference is NaN.
  friend bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

struct Vector3 {
  OSTREL_STRUCT(Vector3, "Stagehost")

  float x = 0;
  float y = 0;
  float z = 0;

  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Of(Vector2 xy, float z = 0) { return {xy.x, xy.y, z}; }

  Vector2 XY() const { return {x, y}; }
  // Every index but 0 and 1 means z.
  float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  /// Zero when it is too short to have a direction.
  Vector3 Normalized() const;
  bool Equals(Vector3 other) const { return x == other.x && y == other.y && z == other.z; }
  std::string ToString() const;

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b);
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static float Angle(Vector3 from, Vector3 to);
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDistance);
  static Vector3 Min(Vector3 a, Vector3 b);
  static Vector3 Max(Vector3 a, Vector3 b);

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vector3 operator*(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend Vector3 operator*(Vector3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
  friend Vector3 operator*(float k, Vector3 a) { return a * k; }
  friend Vector3 operator/(Vector3 a, float k) { return {a.x / k, a.y / k, a.z / k}; }
  Vector3& operator+=(Vector3 other) { return *this = *this + other; }
  Vector3& operator-=(Vector3 other) { return *this = *this - other; }
  Vector3& operator*=(float k) { return *this = *this * k; }
  // The limit applies to the three differences together: 0.000008 on two axes makes 1.28e-10 and
  // is unequal, though on one axis it would pass.
  friend bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

struct Vector4 {
  OSTREL_STRUCT(Vector4, "Stagehost")

  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;

  // Drops w without dividing by it, so a clip position has to be divided by its w separately.
  Vector3 XYZ() const { return {x, y, z}; }
  std::string ToString() const;

  friend Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  // Negating a float is exact, so this gives the same as subtracting each component.
  friend Vector4 operator-(Vector4 a, Vector4 b) { return a + b * -1; }
  friend Vector4 operator*(Vector4 a, float k) { return {a.x * k, a.y * k, a.z * k, a.w * k}; }
  friend Vector4 operator/(Vector4 a, float k) { return {a.x / k, a.y / k, a.z / k, a.w / k}; }
  friend bool operator==(Vector4 a, Vector4 b);
};

struct Vector2Int {
  OSTREL_STRUCT(Vector2Int, "Stagehost")

  int x = 0;
  int y = 0;

  std::string ToString() const;
  bool operator==(const Vector2Int&) const = default;
};

struct Ray {
  OSTREL_STRUCT(Ray, "Stagehost")

  Vector3 origin;
  Vector3 direction = Vector3::Forward();

  // `distance` counts in lengths of `direction`: with (0, 0, 2), a distance of 3 ends 6 units
  // away. It is a true distance only for a direction of length one.
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// An axis-aligned rectangle from its lower left corner. Its size may be negative.
struct Rect {
  OSTREL_STRUCT(Rect, "Stagehost")

  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  // From (1, 2) and (4, 6) comes a rectangle at (1, 2) of size 3 by 4. Corners given the wrong way
  // round are not swapped but give a negative size.
  static Rect MinMax(Vector2 min, Vector2 max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }

  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  Vector2 Min() const { return {x, y}; }
  // With a negative size this corner lies below or to the left of Min: x = 5 and width = -3 give
  // an XMax of 2.
  Vector2 Max() const { return {XMax(), YMax()}; }
  Vector2 Size() const { return {width, height}; }
  Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  /// The upper and the right edge are outside.
  bool Contains(Vector2 point) const;
  bool Overlaps(const Rect& other) const;
  std::string ToString() const;

  // Exact in all four members, unlike the `==` of Vector2 that its corners would use.
  bool operator==(const Rect&) const = default;
};

}  // namespace ostrel::engine

namespace ostrel {
using namespace engine;
}
