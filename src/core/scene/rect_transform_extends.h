#pragma once

#include <string_view>

#include "core/names.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {
class Canvas;
}

namespace ostrel::core {

/// Places rectangles the way a layout editor shows them. What needs a parent leaves a rectangle
/// without one as it is.
///
/// On an axis whose anchors coincide, the smart position and size are the anchored position and the
/// size delta. On a stretched axis they are the two insets: left and right, or top and bottom.
struct RectTransformExtends {
  /// Through rect transforms only.
  static Weak<Canvas> FindRootCanvas(const RectTransform& t);
  static Weak<RectTransform> FindRectTransform(const Transform& t, std::string_view childName);

  /// Makes it fill its parent.
  static RectTransform& ResetRect(RectTransform& rt);

  static RectTransform& GetSmartRect(RectTransform& rt, Vector3& smartAnchoredPos,
                                     Vector2& smartSizeDelta);
  /// A z of 0 leaves its z as it is.
  static RectTransform& SmartResize(RectTransform& rt, Vector3 smartAnchoredPos,
                                    Vector2 smartSizeDelta);
  static RectTransform& SmartResize(RectTransform& rt, Vector2 pivot, Vector2 anchorMin,
                                    Vector2 anchorMax, Vector3 smartAnchoredPos,
                                    Vector2 smartSizeDelta);
  /// Keeps the smart rectangle: a stretched one stays in place, and a fixed one moves.
  static RectTransform& SmartPivot(RectTransform& rt, Vector2 pivot);

  // Makes it stretch with its parent from where it is: on both axes, on x, or on y. Nothing changes
  // when the parent has no size on such an axis.
  static RectTransform& convertAbsRTRelative(RectTransform& rt);
  static RectTransform& convertAbsRTRelativeH(RectTransform& rt);
  static RectTransform& convertAbsRTRelativeV(RectTransform& rt);
  /// Gives it a fixed size where it is, anchored at its parent's lower left corner.
  static RectTransform& convertRelativeRTAbs(RectTransform& rt);
};

}  // namespace ostrel::core
