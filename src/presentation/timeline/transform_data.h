#pragma once

#include "engine/scene/transform.h"

namespace ostrel::presentation {

enum class RectTransformDataField {
  Anchored = 1,
  SizeDelta = 2,
  AnchorMin = 4,
  AnchorMax = 8,
  Pivot = 16,
  LocalRotation = 32,
  LocalScale = 64,
};
OSTREL_ENUM(RectTransformDataField, "TimelineEx", Anchored, SizeDelta, AnchorMin, AnchorMax, Pivot,
            LocalRotation, LocalScale)

/// A snapshot of a rect transform. The arithmetic treats Euler angles as plain numbers, and leaves
/// the last three members at zero.
struct RectTransformData {
  OSTREL_STRUCT(RectTransformData, "TimelineEx")

  Vector2 Anchored;
  Vector2 SizeDelta;
  Vector2 AnchorMin;
  Vector2 AnchorMax;
  Vector2 Pivot;
  Quaternion LocalRotation;
  /// Zero at first, so that a new snapshot can start a sum.
  Vector3 LocalScale;
  Vector3 Anchored3D;
  Vector2 OffsetMin;
  Vector2 OffsetMax;

  RectTransformData() = default;
  explicit RectTransformData(const RectTransform& rect) { SaveTransformData(rect); }

  void SaveTransformData(const RectTransform& rect);
  void RecoverTransformData(RectTransform& rect) const;
  /// Writes only what the arithmetic covers.
  void ApplyBlendedParts(RectTransform& rect) const;

  /// Clamps t.
  static RectTransformData Lerp(const RectTransformData& a, const RectTransformData& b, float t);
  RectTransformData operator+(const RectTransformData& other) const;
  RectTransformData operator-(const RectTransformData& other) const;
  RectTransformData operator*(float factor) const;
};

struct TransformData {
  OSTREL_STRUCT(TransformData, "TimelineEx")

  Vector3 Position;
  /// Euler degrees.
  Vector3 Rotation;
  Vector3 Scale = Vector3::One();
};

}  // namespace ostrel::presentation
