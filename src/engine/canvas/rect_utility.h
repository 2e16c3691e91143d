#pragma once

#include "engine/scene/transform.h"

namespace ostrel::engine {

class Camera;

/// Between the screen and rectangles. The camera is none for an overlay canvas, whose world space
/// is the screen's.
class RectUtility {
  OSTREL_STATIC_CLASS(RectUtility, "Stagehost")

 public:
  /// Where the point meets the rectangle's plane, inside the rectangle or not. False, with a zero
  /// result, when it does not.
  static bool ScreenPointToWorldPoint(const RectTransform& rect, Vector2 screenPoint,
                                      const Weak<Camera>& camera, Vector3& worldPoint);
  static bool ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screenPoint,
                                      const Weak<Camera>& camera, Vector2& localPoint);
  static bool ContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                  const Weak<Camera>& camera);
  static Vector2 WorldToScreenPoint(const Weak<Camera>& camera, Vector3 worldPoint);

  /// The box around `rect` in the space of `space`.
  static Rect BoundsIn(const Transform& space, const RectTransform& rect);
};

}  // namespace ostrel::engine
