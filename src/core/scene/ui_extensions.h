#pragma once

#include "core/names.h"
#include "engine/canvas/layout_group.h"

namespace ostrel::engine {
class Graphic;
}

namespace ostrel::core {

struct GraphicExtensions {
  /// Each channel counts by its low eight bits.
  static void SetColor(Graphic& graphic, int r, int g, int b, int a = 255);
};

struct RectTransformExtensions {
  /// The size delta on an axis whose anchors coincide, and the laid-out size on any other.
  static Vector2 GetRectSize(const RectTransform& rect);
};

/// How far a child can move in its parent, from their two sizes.
struct RectUtils {
  /// `inner` is for a child that stays inside its parent, not one that covers it.
  static Vector2 CalculateChildMoveRange(Vector2 parent, Vector2 child, bool inner);
  /// Where the child's centre may be, relative to the parent's. The rectangle starts where the two
  /// corners meet, so its width and height may be negative.
  static Rect CalculateChildCenterMoveArea(Vector2 parent, Vector2 child,
                                           GridLayoutGroup::Corner start);
};

}  // namespace ostrel::core
