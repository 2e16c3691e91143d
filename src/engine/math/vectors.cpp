/*
 * Implements the larger operations of the vector, ray and rectangle types and describes them for
 * reflection. Vector2 and Vector3 share two templates, one for normalising and one for registering
 * their common members. The clamped Lerp forms limit t and leave the blending to LerpUnclamped.
 */
#include "engine/math/vectors.h"

#include <algorithm>

#include "base/text.h"
#include "engine/math/describe_math.h"
#include "engine/math/scalar.h"

namespace ostrel::engine {
namespace {

template <class V>
V UnitOf(V vector) {
  const float length = vector.Magnitude();
  // Vectors of length 1e-5 or less give V() because their direction is mostly noise. AngleAxis and
  // LookRotation test for that result to detect a missing direction.
  return length > 1e-5f ? vector / length : V();
}

template <class V>
void DescribeVector(TypeBuilder<V>& type) {
  // The arithmetic comes from the helper that Color and Vector4 also use; what follows needs
  // members such as One and SqrMagnitude on V.
  DescribeArithmetic(type);
  type.StaticMethod("op_Divide", [](V a, float k) { return a / k; })
      .StaticMethod("op_Negate", [](V a) { return -a; })
      .Constant("zero", V())
      .Constant("one", V::One())
      .Property("magnitude", &V::Magnitude)
      .Property("sqrMagnitude", &V::SqrMagnitude)
      .Property("normalized", &V::Normalized)
      .StaticMethod("Dot", &V::Dot)
      .StaticMethod("Distance", &V::Distance)
      .StaticMethod("Lerp", &V::Lerp)
      .StaticMethod("Min", &V::Min)
      .StaticMethod("Max", &V::Max);
}

}  // namespace

Vector2 Vector2::Normalized() const { return UnitOf(*this); }
std::string Vector2::ToString() const { return fmt::format("({:.2f}, {:.2f})", x, y); }
Vector2 Vector2::Min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vector2 Vector2::Max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, scalar::Clamp01(t));
}

Vector3 Vector3::Normalized() const { return UnitOf(*this); }
std::string Vector3::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z); }

// Swapping the arguments flips the result. Up crossed with forward gives right, the order
// LookRotation depends on.
Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  // Both arguments carry the product of the two lengths, so neither vector has to be normalised.
  // The result lies in 0..180, and a zero vector gives 0.
  return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * scalar::kRadToDeg;
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, scalar::Clamp01(t));
}

Vector3 Vector3::MoveTowards(Vector3 from, Vector3 to, float maxDistance) {
  const float distance = Distance(from, to);
  // Within reach the target itself is returned, so repeated steps arrive exactly. From 0 to 10
  // along x with a limit of 3, the result is 3. A negative limit moves away from the target, and
  // there the test for 0 prevents a division of zero by zero.
  return distance <= maxDistance || distance == 0 ? to
                                                  : from + (to - from) / distance * maxDistance;
}

Vector3 Vector3::Min(Vector3 a, Vector3 b) {
  return Of(Vector2::Min(a.XY(), b.XY()), std::min(a.z, b.z));
}

Vector3 Vector3::Max(Vector3 a, Vector3 b) {
  return Of(Vector2::Max(a.XY(), b.XY()), std::max(a.z, b.z));
}

std::string Vector4::ToString() const {
  return fmt::format("({:.2f}, {:.2f}, {:.2f}, {:.2f})", x, y, z, w);
}

// Compares the squared distance, so vectors less than about 1e-5 apart are equal. This isn't
// transitive: a can equal b and b equal c while a differs from c. A NaN makes a vector unequal
// even to itself.
bool operator==(Vector4 a, Vector4 b) {
  const Vector4 gap = a - b;
  return gap.XYZ().SqrMagnitude() + gap.w * gap.w < 9.99999944e-11f;
}

std::string Vector2Int::ToString() const { return fmt::format("({}, {})", x, y); }

bool Rect::Contains(Vector2 point) const {
  // The near edges belong to the rectangle and the far ones don't, so a point on the border of two
  // adjoining rectangles is in just one. With x at 0 and XMax at 10, 0 is inside and 10 is
  // outside.
  return point.x >= x && point.x < XMax() && point.y >= y && point.y < YMax();
}

bool Rect::Overlaps(const Rect& other) const {
  // The strict comparisons mean that rectangles which only touch along an edge don't overlap.
  return other.XMax() > x && other.x < XMax() && other.YMax() > y && other.y < YMax();
}

std::string Rect::ToString() const {
  return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", x, y, width, height);
}

void Vector2::Describe(TypeBuilder<Vector2>& type) {
  type.Constructor<float, float>().Field("x", &Self::x).Field("y", &Self::y);
  DescribeVector(type);
}

void Vector3::Describe(TypeBuilder<Vector3>& type) {
  type.Constructor<float, float, float>()
      .Defaults(0)
      .Field("x", &Self::x)
      .Field("y", &Self::y)
      .Field("z", &Self::z)
      .Constant("right", Right())
      .Constant("up", Up())
      .Constant("forward", Forward())
      .StaticMethod("Cross", &Cross)
      .StaticMethod("Angle", &Angle)
      .StaticMethod("MoveTowards", &MoveTowards);
  DescribeVector(type);
}

void Vector4::Describe(TypeBuilder<Vector4>& type) {
  type.Constructor<float, float, float, float>()
      .Field("x", &Self::x)
      .Field("y", &Self::y)
      .Field("z", &Self::z)
      .Field("w", &Self::w);
  // Registers sums, differences and scaling alone, without the magnitude, Dot or Lerp that
  // DescribeVector adds.
  DescribeArithmetic(type);
}

void Vector2Int::Describe(TypeBuilder<Vector2Int>& type) {
  // Offers the constructor and the two fields but registers no arithmetic.
  type.Constructor<int, int>().Field("x", &Self::x).Field("y", &Self::y);
}

void Ray::Describe(TypeBuilder<Ray>& type) {
  type.Constructor<Vector3, Vector3>()
      .Field("origin", &Self::origin)
      .Field("direction", &Self::direction)
      .Method("GetPoint", &Self::GetPoint);
}

void Rect::Describe(TypeBuilder<Rect>& type) {
  // The far edges are registered as properties but Center and Size as methods, so changing either
  // kind alters how scripts must reach them.
  type.Constructor<float, float, float, float>()
      .Field("x", &Self::x)
      .Field("y", &Self::y)
      .Field("width", &Self::width)
      .Field("height", &Self::height)
      .Property("xMax", &Self::XMax)
      .Property("yMax", &Self::YMax)
      .Method("Center", &Self::Center)
      .Method("Size", &Self::Size)
      .Method("Contains", &Self::Contains)
      .Method("Overlaps", &Self::Overlaps);
}

}  // namespace ostrel::engine
