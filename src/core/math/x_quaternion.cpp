/*
 * Builds rotations from an axis and angle, two directions, three axes or a matrix, and blends,
 * inverts, combines and applies them. Axes and matrices share the FromMatrix template, which reads
 * elements by row and column. Applying a rotation to a vector relies on unit length, which callers
 * must keep up where a function does not normalise.
 */
#include "core/math/x_quaternion.h"

#include <array>

namespace ostrel::core {
namespace {

/// `at(row, column)` gives the elements, in whose precision the sums are taken.
template <class Element>
XQuaternion FromMatrix(Element at) {
  // For a rotation the trace is 4w² - 1, so a positive one means that w is above 0.5 and can be
  // divided by.
  const auto trace = at(0, 0) + at(1, 1) + at(2, 2);
  if (trace > 0) {
    const double root = std::sqrt(trace + 1.0);
    const double s = 0.5 / root;
    return {(at(2, 1) - at(1, 2)) * s, (at(0, 2) - at(2, 0)) * s, (at(1, 0) - at(0, 1)) * s,
            root * 0.5};
  }
  // Otherwise the largest diagonal element picks the component to take the root for, which keeps
  // the divisor away from zero. A half turn about y has the diagonal -1, 1, -1, so i is 1, the
  // root is 2 and y becomes 1.
  int i = at(1, 1) > at(0, 0) ? 1 : 0;
  if (at(2, 2) > at(i, i)) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  const double root = std::sqrt(double{at(i, i) - at(j, j) - at(k, k) + 1});
  const double s = 0.5 / root;
  XVector3D v;
  v[i] = root * 0.5;
  v[j] = (at(j, i) + at(i, j)) * s;
  v[k] = (at(k, i) + at(i, k)) * s;
  return {v.x, v.y, v.z, (at(k, j) - at(j, k)) * s};
}

}  // namespace

float& XMatrix4X4::operator[](int64_t index) {
  if (index < 0 || index > 15) Throw(ErrorKind::IndexOutOfRange, "Invalid matrix index!");
  // The pointers stand in column order, so index 4 is m01.
  return *std::array{&m00, &m10, &m20, &m30, &m01, &m11, &m21, &m31,
                     &m02, &m12, &m22, &m32, &m03, &m13, &m23, &m33}[index];
}

XQuaternion XQuaternion::FromAngleAxis(XVector3D axis, double radAngle) {
  const double half = radAngle * 0.5;
  const XVector3D v = axis * std::sin(half);
  return {v.x, v.y, v.z, std::cos(half)};
}

XQuaternion XQuaternion::FromToRotation(XVector3D from, XVector3D to) {
  const XVector3D f = from.Normalized();
  const XVector3D t = to.Normalized();
  const double cosine = f.Dot(t);
  if (cosine >= 1) return Identity();
  // Nearly opposite directions have almost no cross product to serve as an axis. A half turn about
  // a perpendicular axis is used instead, built from x, or from y when the vector lies along x.
  if (cosine < -0.999999) {
    XVector3D axis = XVector3D::Cross(XVector3D::UnitX(), from);
    if (axis == XVector3D::Zero()) axis = XVector3D::Cross(XVector3D::UnitY(), from);
    return FromAngleAxis(axis.Normalized(), std::numbers::pi);
  }
  // This is twice the cosine of half the angle, so dividing the cross product by it leaves the
  // half-angle sine. If f or t is zero, only w remains, and normalising turns that into the
  // identity.
  const double s = std::sqrt((cosine + 1) * 2);
  const XVector3D v = XVector3D::Cross(f, t) * (1 / s);
  return XQuaternion{v.x, v.y, v.z, s * 0.5}.Normalised();
}

XQuaternion XQuaternion::FromAxes(XVector3D xaxis, XVector3D yaxis, XVector3D zaxis) {
  const std::array columns{xaxis, yaxis, zaxis};
  // The columns of a rotation matrix are the turned axes, so the column picks the axis and the row
  // its component.
  return FromMatrix([&](int row, int column) { return columns[column][row]; });
}

XQuaternion XQuaternion::FromRotationMatrix(const XMatrix4X4& src) { return FromMatrix(src); }

XQuaternion XQuaternion::Lerp(XQuaternion from, XQuaternion to, double frac, bool isShortest) {
  // A quaternion and its negative are the same rotation; flipping one when the dot product is
  // negative takes the shorter arc.
  if (isShortest && from.Dot(to) < 0) to = -to;
  return (from + (to - from) * frac).Normalised();
}

XQuaternion XQuaternion::Slerp(XQuaternion from, XQuaternion to, double frac, bool isShortest) {
  if (isShortest && from.Dot(to) < 0) to = -to;
  const double cosine = from.Dot(to);
  // The weights below divide by the sine, which vanishes near this limit, so a normalised linear
  // blend takes over.
  if (std::abs(cosine) >= 0.99999) return (from * (1 - frac) + to * frac).Normalised();
  const double sine = std::sqrt(1 - cosine * cosine);
  const double angle = std::atan2(sine, cosine);
  const auto weight = [&](double share) { return std::sin(share * angle) * (1 / sine); };
  return from * weight(1 - frac) + to * weight(frac);
}

// Each angle is read from where one turned axis lands. A quarter turn about z takes x to (0, 1,
// 0), so Roll gives half of pi.
double XQuaternion::Roll() const { return std::atan2(AxisX().y, AxisX().x); }
double XQuaternion::Pitch() const { return std::atan2(AxisY().z, AxisY().y); }
double XQuaternion::Yaw() const { return std::atan2(AxisZ().x, AxisZ().z); }

XVector3D XQuaternion::AxisX() const {
  return {1 - (2 * y * y + 2 * z * z), 2 * z * w + 2 * y * x, 2 * z * x - 2 * y * w};
}

XVector3D XQuaternion::AxisY() const {
  return {2 * x * y - 2 * z * w, 1 - (2 * x * x + 2 * z * z), 2 * z * y + 2 * x * w};
}

XVector3D XQuaternion::AxisZ() const {
  return {2 * x * z + 2 * y * w, 2 * z * y - 2 * x * w, 1 - (2 * x * x + 2 * y * y)};
}

XQuaternion XQuaternion::Inversed() const {
  const double squared = SqrMagnitude();
  // Dividing by the squared length makes the product with the original the identity even when that
  // is not normalised.
  return squared == 0 ? Zero() : Conjugated() * (1 / squared);
}

XQuaternion XQuaternion::Normalised() const {
  return SqrMagnitude() == 0 ? *this : *this * (1 / Magnitude());
}

// The order matters: a * b applied to a vector turns it by b first and then by a.
XQuaternion operator*(XQuaternion a, XQuaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

XVector3D operator*(XQuaternion q, XVector3D v) {
  // Expands q * v * conjugate(q) into two cross products, which is a pure rotation only for a unit
  // q.
  const XVector3D u{q.x, q.y, q.z};
  const XVector3D uv = XVector3D::Cross(u, v);
  return v + uv * (2 * q.w) + XVector3D::Cross(u, uv) * 2;
}

}  // namespace ostrel::core
