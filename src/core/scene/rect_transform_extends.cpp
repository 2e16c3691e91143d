#include "core/scene/rect_transform_extends.h"

#include "engine/canvas/canvas.h"

namespace ostrel::core {
namespace {

constexpr int kX = 0;
constexpr int kY = 1;

bool IsStretched(const RectTransform& rt, int axis) {
  return rt.GetAnchorMin()[axis] != rt.GetAnchorMax()[axis];
}

Weak<RectTransform> ParentRect(const RectTransform& rt) {
  return Cast<RectTransform>(rt.GetParent());
}

/// From the parent's lower left corner.
Vector2 PivotIn(const RectTransform& parent, const RectTransform& rt) {
  return parent.GetRect().Size() * parent.GetPivot() + rt.GetLocalPosition().XY();
}

RectTransform& Stretch(RectTransform& rt, std::initializer_list<int> axes) {
  const Weak<RectTransform> parent = ParentRect(rt);
  if (!parent) return rt;
  const Vector2 parentSize = parent->GetRect().Size();
  const Vector2 size = rt.GetRect().Size();
  const Vector2 low = PivotIn(*parent, rt) - size * rt.GetPivot();
  const Vector2 high = PivotIn(*parent, rt) + size * (Vector2::One() - rt.GetPivot());

  Vector2 anchorMin = rt.GetAnchorMin();
  Vector2 anchorMax = rt.GetAnchorMax();
  Vector2 sizeDelta = rt.GetSizeDelta();
  Vector2 position = rt.GetAnchoredPosition();
  for (const int axis : axes) {
    if (parentSize[axis] == 0) return rt;
    anchorMin[axis] = low[axis] / parentSize[axis];
    anchorMax[axis] = high[axis] / parentSize[axis];
    sizeDelta[axis] = position[axis] = 0;
  }
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  rt.SetSizeDelta(sizeDelta);
  rt.SetAnchoredPosition(position);
  return rt;
}

}  // namespace

Weak<Canvas> RectTransformExtends::FindRootCanvas(const RectTransform& t) {
  const Weak<Canvas> canvas = t.GetComponent<Canvas>();
  if (canvas && canvas->IsRootCanvas()) return canvas;
  const Weak<RectTransform> parent = ParentRect(t);
  return parent ? FindRootCanvas(*parent) : nullptr;
}

Weak<RectTransform> RectTransformExtends::FindRectTransform(const Transform& t,
                                                            std::string_view childName) {
  return Cast<RectTransform>(t.Find(childName));
}

RectTransform& RectTransformExtends::ResetRect(RectTransform& rt) {
  rt.SetPivot({0.5f, 0.5f});
  rt.SetAnchorMin({});
  rt.SetAnchorMax(Vector2::One());
  rt.SetLocalPosition({});
  rt.SetAnchoredPosition({});
  rt.SetSizeDelta({});
  return rt;
}

RectTransform& RectTransformExtends::GetSmartRect(RectTransform& rt, Vector3& smartAnchoredPos,
                                                  Vector2& smartSizeDelta) {
  smartAnchoredPos = rt.GetAnchoredPosition3D();
  smartSizeDelta = rt.GetSizeDelta();
  if (!rt.GetParent()) return rt;
  if (IsStretched(rt, kX)) {
    smartAnchoredPos.x = rt.GetOffsetMin().x;
    smartSizeDelta.x = -rt.GetOffsetMax().x;
  }
  if (IsStretched(rt, kY)) {
    smartAnchoredPos.y = -rt.GetOffsetMax().y;
    smartSizeDelta.y = rt.GetOffsetMin().y;
  }
  return rt;
}

RectTransform& RectTransformExtends::SmartResize(RectTransform& rt, Vector3 smartAnchoredPos,
                                                 Vector2 smartSizeDelta) {
  if (!rt.GetParent()) return rt;
  const Vector2 lowerInsets{smartAnchoredPos.x, smartSizeDelta.y};
  Vector3 position = smartAnchoredPos;
  Vector2 sizeDelta = smartSizeDelta;
  for (const int axis : {kX, kY}) {
    if (!IsStretched(rt, axis)) continue;
    sizeDelta[axis] = -smartAnchoredPos[axis] - smartSizeDelta[axis];
    position[axis] = lowerInsets[axis] + sizeDelta[axis] * rt.GetPivot()[axis];
  }
  rt.SetSizeDelta(sizeDelta);
  if (position.z == 0) {
    rt.SetAnchoredPosition(position.XY());
  } else {
    rt.SetAnchoredPosition3D(position);
  }
  return rt;
}

RectTransform& RectTransformExtends::SmartResize(RectTransform& rt, Vector2 pivot,
                                                 Vector2 anchorMin, Vector2 anchorMax,
                                                 Vector3 smartAnchoredPos, Vector2 smartSizeDelta) {
  if (!rt.GetParent()) return rt;
  rt.SetPivot(pivot);
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  return SmartResize(rt, smartAnchoredPos, smartSizeDelta);
}

RectTransform& RectTransformExtends::SmartPivot(RectTransform& rt, Vector2 pivot) {
  Vector3 position;
  Vector2 size;
  GetSmartRect(rt, position, size).SetPivot(pivot);
  return SmartResize(rt, position, size);
}

RectTransform& RectTransformExtends::convertAbsRTRelative(RectTransform& rt) {
  return Stretch(rt, {kX, kY});
}

RectTransform& RectTransformExtends::convertAbsRTRelativeH(RectTransform& rt) {
  return Stretch(rt, {kX});
}

RectTransform& RectTransformExtends::convertAbsRTRelativeV(RectTransform& rt) {
  return Stretch(rt, {kY});
}

RectTransform& RectTransformExtends::convertRelativeRTAbs(RectTransform& rt) {
  const Weak<RectTransform> parent = ParentRect(rt);
  if (!parent) return rt;
  const Vector2 size = rt.GetRect().Size();
  const Vector2 position = PivotIn(*parent, rt);
  rt.SetAnchorMin({});
  rt.SetAnchorMax({});
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return rt;
}

}  // namespace ostrel::core
