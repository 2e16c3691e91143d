/*
 * Implements rotations as quaternions and transforms as 4x4 matrices, and describes both for
 * reflection. Euler and FromToRotation build on AngleAxis, while LookRotation makes a set of axes
 * and reads the quaternion from them. Public angles are in degrees, and the operations on
 * quaternions expect unit length unless they normalise. Matrices share glm's column order, so
 * projections and inverses pass to and from glm without rearranging.
 */
#include "engine/math/rotation.h"

#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/matrix.hpp>

#include "base/text.h"
#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

using scalar::kDegToRad;

float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The sum isn't of unit length; callers normalise it.
Quaternion Mix(Quaternion a, float p, Quaternion b, float q) {
  return {a.x * p + b.x * q, a.y * p + b.y * q, a.z * p + b.z * q, a.w * p + b.w * q};
}

/// In 0..360, where rounding noise just below zero reads as 0 and not as 360.
float ToDegrees(double radians) {
  const double degrees = radians * 180 / std::numbers::pi;
  // -30 becomes 330. Adding 0.0 turns a negative zero into a plain one.
  return static_cast<float>(degrees < -1e-4 ? degrees + 360 : std::max(degrees, 0.0) + 0.0);
}

/// The rotation that takes x, y and z to these unit axes.
Quaternion FromAxes(Vector3 r, Vector3 u, Vector3 f) {
  // Each of these is the rotation, scaled by one of its components: the largest is the most exact.
  const Quaternion byX{1 + r.x - u.y - f.z, r.y + u.x, f.x + r.z, u.z - f.y};
  const Quaternion byY{r.y + u.x, 1 - r.x + u.y - f.z, u.z + f.y, f.x - r.z};
  const Quaternion byZ{f.x + r.z, u.z + f.y, 1 - r.x - u.y + f.z, r.y - u.x};
  // This candidate is scaled by w and vanishes for a half turn. Turning half round y, it is all
  // zeros while byY is (0, 4, 0, 0), which normalises to the right answer.
  Quaternion best{u.z - f.y, f.x - r.z, r.y - u.x, 1 + r.x + u.y + f.z};
  for (const Quaternion& other : {byX, byY, byZ}) {
    if (Dot(other, other) > Dot(best, best)) best = other;
  }
  return best.Normalized();
}

// Copies the 16 floats as they are, which works because both types store columns one after
// another.
Matrix4x4 Of(const glm::mat4& matrix) { return std::bit_cast<Matrix4x4>(matrix); }

}  // namespace

// In a product the right factor acts first. EulerAngles undoes exactly this order, so the two must
// change together.
Quaternion Quaternion::Euler(Vector3 angles) {
  return AngleAxis(angles.y, Vector3::Up()) * AngleAxis(angles.x, Vector3::Right()) *
         AngleAxis(angles.z, Vector3::Forward());
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  const Vector3 unit = axis.Normalized();
  // Without a usable axis the result is no rotation.
  if (unit.Equals({})) return {};
  // A quaternion holds half the angle, hence 360 and not 180: 90 degrees about y gives (0, 0.707,
  // 0, 0.707).
  const double half = angle * std::numbers::pi / 360;
  const Vector3 scaled = unit * static_cast<float>(std::sin(half));
  return {scaled.x, scaled.y, scaled.z, static_cast<float>(std::cos(half))};
}

// `up` is only a hint and needn't be perpendicular to `forward`: the true up is rebuilt from the
// other two axes.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  forward = forward.Normalized();
  const Vector3 right = Vector3::Cross(up, forward).Normalized();
  // `right` vanishes when `up` is parallel to `forward` or either is zero. The roll is then
  // undefined, so the plain turn from forward is used.
  if (right.Equals({})) return FromToRotation(Vector3::Forward(), forward);
  return FromAxes(right, Vector3::Cross(forward, right), forward);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  from = from.Normalized();
  to = to.Normalized();
  Vector3 axis = Vector3::Cross(from, to).Normalized();
  // No axis means that the directions agree, are opposite, or that one is zero; only opposite ones
  // need a turn.
  if (axis.Equals({})) {
    if (Vector3::Dot(from, to) >= 0) return {};
    // Any perpendicular axis serves for a half turn. Crossing with Right would give almost nothing
    // when `from` lies along x, so Up takes over there. AngleAxis normalises the result.
    axis = Vector3::Cross(from, std::abs(from.x) < 0.9f ? Vector3::Right() : Vector3::Up());
  }
  return AngleAxis(Vector3::Angle(from, to), axis);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, scalar::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  // A quaternion and its negative are the same rotation, so flipping b when the dot is negative
  // takes the shorter way. Sign gives 1 for zero, which keeps b from dropping out.
  const float sign = scalar::Sign(Dot(a, b));
  const float cosine = Dot(a, b) * sign;
  // Close together, a linear mix is near enough. It also keeps a cosine that rounding pushed above
  // 1 away from acos, which would give NaN.
  if (cosine > 0.9995f) return Mix(a, 1 - t, b, t * sign).Normalized();
  const float angle = std::acos(cosine);
  // The usual division by the sine of the angle is left out, because normalising removes any
  // common factor.
  return Mix(a, std::sin((1 - t) * angle), b, std::sin(t * angle) * sign).Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const Quaternion turn = a.Inverse() * b;
  const float sine = Vector3{turn.x, turn.y, turn.z}.Magnitude();
  // atan2 stays exact for small turns, where an arccosine loses digits. Ignoring the sign of w
  // keeps the result in 0..180.
  return 2 * std::atan2(sine, std::abs(turn.w)) * scalar::kRadToDeg;
}

Vector3 Quaternion::EulerAngles() const {
  const double qx = x, qy = y, qz = z, qw = w;
  const double norm = qx * qx + qy * qy + qz * qz + qw * qw;
  if (norm == 0) return {};
  // Dividing by the squared length lets this work for quaternions that aren't quite of unit
  // length.
  const double sinPitch = 2 * (qw * qx - qy * qz) / norm;
  // The limit also keeps the argument of asin below within its range.
  if (std::abs(sinPitch) > 0.9999999) {
    // Straight up or down, y and z turn about one axis; y takes it all.
    const double yaw = std::atan2(2 * (qw * qy - qx * qz), norm - 2 * (qy * qy + qz * qz));
    // Straight down is -90 degrees, which reads as 270.
    return {sinPitch > 0 ? 90.0f : 270.0f, ToDegrees(yaw), 0};
  }
  // The atan2 arguments stay scaled by `norm`, as only their ratio and signs matter.
  return {ToDegrees(std::asin(sinPitch)),
          ToDegrees(std::atan2(2 * (qx * qz + qw * qy), norm - 2 * (qx * qx + qy * qy))),
          ToDegrees(std::atan2(2 * (qx * qy + qw * qz), norm - 2 * (qx * qx + qz * qz)))};
}

// Negating the axis is the inverse only at unit length.
Quaternion Quaternion::Inverse() const { return {-x, -y, -z, w}; }

Quaternion Quaternion::Normalized() const {
  const float length = std::sqrt(Dot(*this, *this));
  // A length near zero gives the identity instead of a division by almost nothing.
  return length > 1e-20f ? Quaternion{x / length, y / length, z / length, w / length}
                         : Quaternion();
}

std::string Quaternion::ToString() const {
  return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", x, y, z, w);
}

// The product turns by b first and then by a, and swapping them generally changes the result.
Quaternion operator*(Quaternion a, Quaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Two cross products replace the full product of rotation, point and inverse. A quarter turn about
// z takes (1, 0, 0) to (0, 1, 0): `twice` is (0, 1.414, 0), its part scaled by w adds (0, 1, 0),
// and the last term adds (-1, 0, 0).
Vector3 operator*(Quaternion rotation, Vector3 point) {
  const Vector3 axis{rotation.x, rotation.y, rotation.z};
  const Vector3 twice = Vector3::Cross(axis, point) * 2;
  return point + twice * rotation.w + Vector3::Cross(axis, twice);
}

bool operator==(Quaternion a, Quaternion b) { return std::abs(Dot(a, b)) > 0.999999f; }

Matrix4x4 Matrix4x4::TRS(Vector3 translation, Quaternion rotation, Vector3 scale) {
  const Vector3 x = rotation * Vector3::Right() * scale.x;
  const Vector3 y = rotation * Vector3::Up() * scale.y;
  const Vector3 z = rotation * Vector3::Forward() * scale.z;
  const Vector3 t = translation;
  // The first three columns are the turned and scaled axes and the fourth is the translation, so a
  // point is scaled, then turned, then moved.
  return {{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1}};
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float near,
                           float far) {
  return Of(glm::orthoRH_NO(left, right, bottom, top, near, far));
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfView, float aspect, float near, float far) {
  // Half the height of the view at the near plane. The field of view is vertical: 60 degrees with
  // near at 1 gives 0.577, and `aspect` widens only x.
  const float top = near * std::tan(fieldOfView * kDegToRad / 2);
  return Of(glm::frustumRH_NO(-top * aspect, top * aspect, -top, top, near, far));
}

Matrix4x4 Matrix4x4::Inverse() const {
  const auto matrix = std::bit_cast<glm::mat4>(*this);
  // The inverse divides by the determinant, which is zero when, say, a scale passed to TRS has a
  // zero.
  return Of(glm::determinant(matrix) == 0 ? glm::mat4(0) : glm::inverse(matrix));
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const {
  const Vector4 result = *this * Vector4{point.x, point.y, point.z, 1};
  // The divide matters for Perspective, where w varies with depth; a matrix from TRS leaves w at
  // 1.
  return result.XYZ() / result.w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 vector) const {
  // With w at 0 the translation drops out, as suits a direction.
  return (*this * Vector4{vector.x, vector.y, vector.z, 0}).XYZ();
}

std::string Matrix4x4::ToString() const {
  std::string text;
  for (int row = 0; row < 4; ++row) {
    // Prints by rows while storage runs by columns, hence the steps of 4.
    text += fmt::format("{:.5f}\t{:.5f}\t{:.5f}\t{:.5f}\n", m[row], m[4 + row], m[8 + row],
                        m[12 + row]);
  }
  return text;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 product;
  for (int at = 0; at < 16; at += 4) {
    // Each column of the product is `a` applied to that column of `b`, so `b` acts on a vector
    // first.
    const Vector4 column = a * Vector4{b.m[at], b.m[at + 1], b.m[at + 2], b.m[at + 3]};
    // Relies on Vector4 being just four floats in the order x, y, z, w.
    std::memcpy(product.m + at, &column, sizeof column);
  }
  return product;
}

Vector4 operator*(const Matrix4x4& matrix, Vector4 v) {
  const float* m = matrix.m;
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
          m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
          m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

void Quaternion::Describe(TypeBuilder<Quaternion>& type) {
  type.Constructor<float, float, float, float>()
      .Field("x", &Self::x)
      .Field("y", &Self::y)
      .Field("z", &Self::z)
      .Field("w", &Self::w)
      .Constant("identity", Quaternion())
      .Property("eulerAngles", &Self::EulerAngles)
      .Method("Inverse", &Self::Inverse)
      .StaticMethod("Euler", &Euler)
      .StaticMethod("Euler", [](float x, float y, float z) { return Euler({x, y, z}); })
      .StaticMethod("AngleAxis", &AngleAxis)
      .StaticMethod("LookRotation", &LookRotation)
      .Defaults(Vector3::Up())
      .StaticMethod("Slerp", &Slerp)
      .StaticMethod("Angle", &Angle)
      .StaticMethod("op_Multiply", [](Quaternion a, Quaternion b) { return a * b; })
      .StaticMethod("op_Multiply", [](Quaternion a, Vector3 point) { return a * point; });
}

void Matrix4x4::Describe(TypeBuilder<Matrix4x4>& type) {
  type.StaticMethod("TRS", &TRS)
      .Method("Get",
              [](const Matrix4x4& matrix, int row, int column) {
                // Get(0, 3) reads m[12], the x translation. Both indices pass through CheckedIndex
                // before the array is read.
                return matrix.m[CheckedIndex(column, 4) * 4 + CheckedIndex(row, 4)];
              })
      .Method("Inverse", &Self::Inverse)
      .Method("MultiplyPoint", &Self::MultiplyPoint)
      .Method("MultiplyVector", &Self::MultiplyVector)
      .StaticMethod("op_Multiply", [](Matrix4x4 a, Matrix4x4 b) { return a * b; });
}

}  // namespace ostrel::engine
