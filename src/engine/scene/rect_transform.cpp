/*
 * Keeps localPosition_ and rect_ in step with the parent's rectangle and this transform's own
 * anchors, pivot, size delta and anchored position. The setters write those fields and lead to
 * Refit, which derives both values again and descends into child rectangles for as long as
 * rectangles change. Behaviours on the changed nodes are gathered along the way and told only
 * after the walk, so that no hook runs in a half-fitted tree.
 */
#include "engine/scene/life_cycle.h"
#include "engine/scene/transform.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

Rect RectTransform::ParentRect() const {
  const auto* parent = Cast<RectTransform>(Parent());
  return parent ? parent->rect_ : Rect();
}

// The point that anchoredPosition_ counts from: the pivot's share of the way between the anchors.
// With a parent from -50 to 50, anchors at 0 and 1 and a pivot of 0.25, it is -50 + 100 * 0.25 =
// -25.
Vector2 RectTransform::AnchorPoint(const Rect& parent) const {
  return parent.Min() + parent.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

void RectTransform::Assign(Vector2& field, Vector2 value) {
  if (!std::exchange(field, value).Equals(value)) Refit();
}

void RectTransform::Refit() {
  LifeCycle::Behaviours toTell;
  Refit(toTell);
  LifeCycle::Tell(toTell, LifeCycle::Notice::DimensionsChanged);
}

void RectTransform::Refit(std::vector<Ref<Behaviour>>& toTell) {
  const Rect parent = ParentRect();
  const Vector3 position = Vector3::Of(AnchorPoint(parent) + anchoredPosition_, localPosition_.z);
  if (!std::exchange(localPosition_, position).Equals(position)) Invalidate();

  const Vector2 size = (anchorMax_ - anchorMin_) * parent.Size() + sizeDelta_;
  // The pivot is the rectangle's origin: a size of 200 by 100 with the pivot (0.5, 0) gives {-100,
  // 0, 200, 100}.
  const Rect rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  // By its bits, so that a rectangle that is not a number does not count as changed for ever.
  if (std::memcmp(&rect, &rect_, sizeof rect) == 0) return;
  // Stored before the children are refitted, since they read it through ParentRect. They depend on
  // nothing else here, so an unchanged rectangle ends the walk above.
  rect_ = rect;
  LifeCycle::CollectAwake(*GetNode(), false, toTell);
  for (const Ref<StageNode>& child : ChildNodes()) {
    if (auto* below = Cast<RectTransform>(&Of(*child))) below->Refit(toTell);
  }
}

void RectTransform::SetAnchorMin(Vector2 anchor) { Assign(anchorMin_, anchor); }
void RectTransform::SetAnchorMax(Vector2 anchor) { Assign(anchorMax_, anchor); }
void RectTransform::SetPivot(Vector2 pivot) { Assign(pivot_, pivot); }
void RectTransform::SetSizeDelta(Vector2 size) { Assign(sizeDelta_, size); }
void RectTransform::SetAnchoredPosition(Vector2 position) { Assign(anchoredPosition_, position); }

Vector3 RectTransform::GetAnchoredPosition3D() const {
  return Vector3::Of(anchoredPosition_, localPosition_.z);
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
  // Refit carries the old z over and would not notice a change of it, so z is set and invalidated
  // here.
  if (std::exchange(localPosition_.z, position.z) != position.z) Invalidate();
  SetAnchoredPosition(position.XY());
}

Vector2 RectTransform::GetOffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
Vector2 RectTransform::GetOffsetMax() const { return GetOffsetMin() + sizeDelta_; }

void RectTransform::SetOffsetMin(Vector2 offset) {
  // Moves one edge and holds the other, so the maximum is read before sizeDelta_ changes. From -50
  // to 50 with the pivot 0.5, an offset of -30 gives the size 80 and the position -30 + 40 = 10,
  // and the maximum stays 50.
  sizeDelta_ = GetOffsetMax() - offset;
  anchoredPosition_ = offset + sizeDelta_ * pivot_;
  Refit();
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  const Vector2 min = GetOffsetMin();
  sizeDelta_ = offset - min;
  anchoredPosition_ = min + sizeDelta_ * pivot_;
  Refit();
}

RectTransform::Corners RectTransform::GetLocalCorners() const {
  return {{{rect_.x, rect_.y, 0},
           {rect_.x, rect_.YMax(), 0},
           {rect_.XMax(), rect_.YMax(), 0},
           {rect_.XMax(), rect_.y, 0}}};
}

RectTransform::Corners RectTransform::GetWorldCorners() const {
  Corners corners = GetLocalCorners();
  for (Vector3& corner : corners) corner = TransformPoint(corner);
  return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int index = axis != Axis::Horizontal;
  Vector2 delta = sizeDelta_;
  // Takes off what the anchors already span: in a parent 400 wide, anchors at 0.25 and 0.75 span
  // 200, so a size of 150 needs a delta of -50.
  delta[index] = size - ((anchorMax_ - anchorMin_) * ParentRect().Size())[index];
  SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = edge == Edge::Top || edge == Edge::Bottom;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  anchorMin_[axis] = anchorMax_[axis] = fromEnd ? 1 : 0;
  sizeDelta_[axis] = size;
  // From the right edge, inset 10, size 100 and pivot 0.5 give -10 - 50 = -60, which puts the far
  // side 10 inside the parent.
  anchoredPosition_[axis] =
      fromEnd ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
  Refit();
}

void RectTransform::Describe(TypeBuilder<RectTransform>& type) {
  type.Property("anchorMin", &Self::GetAnchorMin, &Self::SetAnchorMin).Stored();
  type.Property("anchorMax", &Self::GetAnchorMax, &Self::SetAnchorMax).Stored();
  type.Property("pivot", &Self::GetPivot, &Self::SetPivot).Stored();
  type.Property("sizeDelta", &Self::GetSizeDelta, &Self::SetSizeDelta).Stored();
  type.Property("anchoredPosition", &Self::GetAnchoredPosition, &Self::SetAnchoredPosition)
      .Stored();
  type.Property("anchoredPosition3D", &Self::GetAnchoredPosition3D, &Self::SetAnchoredPosition3D)
      .Property("offsetMin", &Self::GetOffsetMin, &Self::SetOffsetMin)
      .Property("offsetMax", &Self::GetOffsetMax, &Self::SetOffsetMax)
      .Property("rect", &Self::GetRect)
      .Method("GetWorldCorners",
              [](const RectTransform& self) {
                const Corners corners = self.GetWorldCorners();
                return std::vector(corners.begin(), corners.end());
              })
      .Method("SetSizeWithCurrentAnchors", &Self::SetSizeWithCurrentAnchors)
      .Method("SetInsetAndSizeFromParentEdge", &Self::SetInsetAndSizeFromParentEdge);
}

}  // namespace ostrel::engine
