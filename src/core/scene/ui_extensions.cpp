#include "core/scene/ui_extensions.h"

#include <algorithm>

#include "engine/canvas/graphic.h"

namespace ostrel::core {

void GraphicExtensions::SetColor(Graphic& graphic, int r, int g, int b, int a) {
  const auto low = [](int channel) { return static_cast<uint8_t>(channel); };
  graphic.SetColor(Color32{low(r), low(g), low(b), low(a)}.ToColor());
}

Vector2 RectTransformExtensions::GetRectSize(const RectTransform& rect) {
  Vector2 size = rect.GetRect().Size();
  for (const int axis : {0, 1}) {
    const bool isFixed = rect.GetAnchorMin()[axis] == rect.GetAnchorMax()[axis];
    if (isFixed) size[axis] = rect.GetSizeDelta()[axis];
  }
  return size;
}

Vector2 RectUtils::CalculateChildMoveRange(Vector2 parent, Vector2 child, bool inner) {
  const Vector2 range = inner ? parent - child : child - parent;
  return {std::max(range.x, 0.0f), std::max(range.y, 0.0f)};
}

Rect RectUtils::CalculateChildCenterMoveArea(Vector2 parent, Vector2 child,
                                             GridLayoutGroup::Corner start) {
  const int corner = static_cast<int>(start);
  const Vector2 mirror{corner & 1 ? -1.0f : 1.0f, corner & 2 ? -1.0f : 1.0f};
  const Vector2 origin = (child - parent) / 2 * mirror;
  const Vector2 range = CalculateChildMoveRange(parent, child, false) * mirror;
  return {origin.x, -origin.y, -range.x, range.y};
}

}  // namespace ostrel::core
