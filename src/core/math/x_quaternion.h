#pragma once

#include "core/math/x_vector.h"

namespace ostrel::core {

/// Sixteen numbers, named by row and column and laid out column by column.
struct XMatrix4X4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

  // Only the flat index, row + column * 4, is checked.
  float& operator[](int64_t index);
  float operator[](int64_t index) const { return XMatrix4X4(*this)[index]; }
  float& operator()(int row, int column) { return (*this)[row + int64_t{column} * 4]; }
  float operator()(int row, int column) const { return XMatrix4X4(*this)(row, column); }
};

/// A rotation, with angles in radians. The default is Zero, not the identity, and nothing keeps it
/// normalised.
struct XQuaternion {
  static constexpr double equalNum = 9.999999e-11;

  double x = 0;
  double y = 0;
  double z = 0;
  double w = 0;

  static constexpr XQuaternion Identity() { return {0, 0, 0, 1}; }
  static constexpr XQuaternion Zero() { return {}; }

  /// The axis is not normalised first.
  static XQuaternion FromAngleAxis(XVector3D axis, double radAngle);
  /// The shortest one; the identity when either has no direction.
  static XQuaternion FromToRotation(XVector3D from, XVector3D to);
  static XQuaternion FromAxes(XVector3D xaxis, XVector3D yaxis, XVector3D zaxis);
  static XQuaternion FromRotationMatrix(const XMatrix4X4& src);

  // Neither clamps.
  static XQuaternion Lerp(XQuaternion from, XQuaternion to, double frac, bool isShortest = false);
  static XQuaternion Slerp(XQuaternion from, XQuaternion to, double frac, bool isShortest = false);

  // About z, x and y, each as if that were the only turn.
  double Roll() const;
  double Pitch() const;
  double Yaw() const;

  XVector3D AxisX() const;
  XVector3D AxisY() const;
  XVector3D AxisZ() const;

  double Dot(XQuaternion q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
  double SqrMagnitude() const { return Dot(*this); }
  double Magnitude() const { return std::sqrt(SqrMagnitude()); }

  // Zero stays zero.
  XQuaternion Inversed() const;
  XQuaternion Normalised() const;
  XQuaternion Conjugated() const { return {-x, -y, -z, w}; }

  void Set(double newX, double newY, double newZ, double newW) { *this = {newX, newY, newZ, newW}; }
  void Inverse() {
    if (SqrMagnitude() != 0) *this = Inversed();
  }
  void Normalise() { *this = Normalised(); }
  void Conjugate() { *this = Conjugated(); }
  void Scale(double value) { *this = *this * value; }
  void Mul(XQuaternion q) { *this = *this * q; }

  friend XQuaternion operator+(XQuaternion a, XQuaternion b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend XQuaternion operator-(XQuaternion a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend XQuaternion operator-(XQuaternion a, XQuaternion b) { return a + -b; }
  friend XQuaternion operator*(XQuaternion a, double s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
  }
  friend XQuaternion operator*(double s, XQuaternion a) { return a * s; }
  friend XQuaternion operator*(XQuaternion a, XQuaternion b);
  friend XVector3D operator*(XQuaternion q, XVector3D v);
  friend bool operator==(XQuaternion a, XQuaternion b) { return (a - b).SqrMagnitude() < equalNum; }
  friend bool operator!=(XQuaternion a, XQuaternion b) {
    return (a - b).SqrMagnitude() >= equalNum;
  }

  bool Equals(XQuaternion q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  int32_t GetHashCode() const {
    return XVector3D{x, y, z}.GetHashCode() ^ (vector_detail::Hash(w) >> 1);
  }
};

}  // namespace ostrel::core
