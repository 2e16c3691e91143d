#pragma once

#include "engine/math/vectors.h"

namespace ostrel::engine {

/// A rotation. Euler angles turn about z, then x, then y, and read back in 0..360.
struct Quaternion {
  OSTREL_STRUCT(Quaternion, "Stagehost")

  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  static Quaternion Euler(Vector3 angles);
  static Quaternion AngleAxis(float angle, Vector3 axis);
  /// No rotation for a zero `forward`.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static float Angle(Quaternion a, Quaternion b);

  Vector3 EulerAngles() const;
  Quaternion Inverse() const;
  Quaternion Normalized() const;
  std::string ToString() const;

  friend Quaternion operator*(Quaternion a, Quaternion b);
  friend Vector3 operator*(Quaternion rotation, Vector3 point);
  /// Approximate.
  friend bool operator==(Quaternion a, Quaternion b);
};

/// For column vectors, and stored column by column as OpenGL takes it. The default is the identity.
struct Matrix4x4 {
  OSTREL_STRUCT(Matrix4x4, "Stagehost")

  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);
  /// Both look along -z and give a clip z from -1 to 1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far);
  static Matrix4x4 Perspective(float fieldOfView, float aspect, float near, float far);

  float& operator()(int row, int column) { return m[column * 4 + row]; }
  float operator()(int row, int column) const { return m[column * 4 + row]; }

  /// All zeros when there is none.
  Matrix4x4 Inverse() const;
  /// With the divide by w.
  Vector3 MultiplyPoint(Vector3 point) const;
  /// Without it, for affine matrices.
  Vector3 MultiplyPoint3x4(Vector3 point) const;
  Vector3 MultiplyVector(Vector3 vector) const;
  std::string ToString() const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& matrix, Vector4 vector);
  bool operator==(const Matrix4x4&) const = default;
};

}  // namespace ostrel::engine
