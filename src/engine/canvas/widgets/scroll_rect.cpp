#include "engine/canvas/widgets/scroll_rect.h"

#include "base/scope_exit.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/widgets/slider.h"
#include "engine/math/scalar.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr float kRestSpeed = 1;
constexpr float kRestDistance = 0.001f;

/// How far the content follows a pointer that is `overshoot` beyond the edge: ever less, and never
/// as far as the view is long.
float Stretch(float overshoot, float viewLength) {
  if (viewLength <= 0) return 0;
  return overshoot * viewLength / (std::abs(overshoot) + 2 * viewLength);
}

}  // namespace

ScrollRect::Bounds ScrollRect::MeasureBounds() const {
  const Weak<RectTransform> view = GetViewRect();
  Bounds bounds{view->GetRect(), view->GetRect()};
  if (!content) return bounds;
  const Rect actual = RectUtility::BoundsIn(*view, *content);
  const Vector2 lacking = Vector2::Max(bounds.view.Size() - actual.Size(), {});
  const Vector2 min = actual.Min() - lacking * content->GetPivot();
  bounds.content = Rect::MinMax(min, min + actual.Size() + lacking);
  return bounds;
}

Vector2 ScrollRect::Correction(const Bounds& bounds, Vector2 shift) const {
  Vector2 correction;
  for (int axis = 0; axis < 2 && movementType != MovementType::Unrestricted; ++axis) {
    if (!Moves(axis)) continue;
    const float lowGap = (bounds.content.Min() + shift - bounds.view.Min())[axis];
    const float highGap = (bounds.view.Max() - bounds.content.Max() - shift)[axis];
    correction[axis] = lowGap > kRestDistance ? -lowGap : highGap > kRestDistance ? highGap : 0;
  }
  return correction;
}

void ScrollRect::MoveContent(Vector2 position) {
  const Vector2 now = content->GetAnchoredPosition();
  for (const int axis : {0, 1}) {
    if (!Moves(axis)) position[axis] = now[axis];
  }
  if (!position.Equals(now)) content->SetAnchoredPosition(position);
}

Vector2 ScrollRect::GetNormalizedPosition() const {
  const Bounds bounds = MeasureBounds();
  const Vector2 hidden = bounds.content.Size() - bounds.view.Size();
  const Vector2 passed = bounds.view.Min() - bounds.content.Min();
  Vector2 position;
  for (const int axis : {0, 1}) {
    position[axis] =
        hidden[axis] > kRestDistance ? passed[axis] / hidden[axis] : passed[axis] > kRestDistance;
  }
  return position;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  ScrollTo(0, position.x);
  ScrollTo(1, position.y);
}

void ScrollRect::ScrollTo(int axis, float position) {
  if (!content || updatingScrollbars_) return;
  const Bounds bounds = MeasureBounds();
  const float hidden = (bounds.content.Size() - bounds.view.Size())[axis];
  Vector2 target = content->GetAnchoredPosition();
  target[axis] += (bounds.view.Min() - bounds.content.Min())[axis] - position * hidden;
  content->SetAnchoredPosition(target);
  velocity[axis] = 0;
}

void ScrollRect::SetScrollbar(int axis, const Weak<Scrollbar>& bar) {
  const auto follow = Bind(this, axis == 0 ? &ScrollRect::SetHorizontalNormalizedPosition
                                           : &ScrollRect::SetVerticalNormalizedPosition);
  if (scrollbars_[axis]) scrollbars_[axis]->onValueChanged.Remove(follow);
  scrollbars_[axis] = bar;
  if (bar) bar->onValueChanged.Add(follow);
  lastBounds_ = {};
}

void ScrollRect::UpdateScrollbars(const Bounds& bounds) {
  const bool outer = std::exchange(updatingScrollbars_, true);
  const ScopeExit done([&] { updatingScrollbars_ = outer; });
  const Vector2 overshoot = Correction(bounds);
  for (const int axis : {0, 1}) {
    const Weak<Scrollbar> bar = scrollbars_[axis];
    if (!bar) continue;
    const float view = bounds.view.Size()[axis];
    const float whole = bounds.content.Size()[axis];
    bar->SetSize(whole > 0 ? (view - std::abs(overshoot[axis])) / whole : 1);
    const auto visibility = axis == 0 ? horizontalScrollbarVisibility : verticalScrollbarVisibility;
    if (visibility != ScrollbarVisibility::Permanent)
      bar->GetNode()->SetActive(whole > view + 0.01f);
    if (bar) bar->SetValue(GetNormalizedPosition()[axis]);
  }
}

void ScrollRect::RebuildAfterLayout() {
  if (!content) return;
  lastPosition_ = content->GetAnchoredPosition();
  lastBounds_ = MeasureBounds();
  UpdateScrollbars(lastBounds_);
}

bool ScrollRect::PointInView(const PointerEventData& event, Vector2& point) const {
  return event.IsLeftButton() && IsActive() &&
         RectUtility::ScreenPointToLocalPoint(*GetViewRect(), event.position,
                                              event.GetPressEventCamera(), point);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& event) {
  if (event.IsLeftButton()) velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
  if (!PointInView(event, dragStartPoint_)) return;
  dragStartPosition_ = content->GetAnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
  Vector2 point;
  if (!dragging_ || !PointInView(event, point)) return;
  const Bounds bounds = MeasureBounds();
  Vector2 position = dragStartPosition_ + point - dragStartPoint_;
  const Vector2 correction = Correction(bounds, position - content->GetAnchoredPosition());
  position += correction;
  if (movementType == MovementType::Elastic) {
    position -=
        {Stretch(correction.x, bounds.view.width), Stretch(correction.y, bounds.view.height)};
  }
  MoveContent(position);
}

void ScrollRect::OnEndDrag(PointerEventData& event) {
  if (event.IsLeftButton()) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& event) {
  if (!IsActive()) return;
  Vector2 shift = -event.scrollDelta * scrollSensitivity;
  // A plain wheel also moves a list that only goes sideways.
  if (horizontal && !vertical && shift.x == 0) shift.x = -shift.y;
  velocity = {};
  MoveContent(content->GetAnchoredPosition() + shift + Correction(MeasureBounds(), shift));
}

void ScrollRect::Coast(float seconds) {
  const Bounds bounds = MeasureBounds();
  const Vector2 correction = Correction(bounds);
  if (correction.Equals({}) && velocity.Equals({})) return;

  const Vector2 from = content->GetAnchoredPosition();
  Vector2 to = from;
  for (const int axis : {0, 1}) {
    float& speed = velocity[axis];
    if (movementType == MovementType::Elastic && correction[axis] != 0) {
      const float edge = from[axis] + correction[axis];
      to[axis] = scalar::SmoothDamp(from[axis], edge, speed, elasticity, INFINITY, seconds);
      if (std::abs(to[axis] - edge) < 0.05f && std::abs(speed) < kRestSpeed) to[axis] = edge;
    } else {
      speed = inertia && Moves(axis) ? speed * std::pow(decelerationRate, seconds) : 0;
      to[axis] += speed * seconds;
    }
    if (std::abs(speed) < kRestSpeed) speed = 0;
  }
  if (movementType == MovementType::Clamped) {
    const Vector2 stop = Correction(bounds, to - from);
    to += stop;
    velocity = {stop.x == 0 ? velocity.x : 0, stop.y == 0 ? velocity.y : 0};
  }
  MoveContent(to);
}

void ScrollRect::LateUpdate() {
  const float seconds = Time::UnscaledDeltaTime();
  if (!content || seconds <= 0) return;
  if (!dragging_) {
    Coast(seconds);
  } else if (inertia) {
    const Vector2 speed = (content->GetAnchoredPosition() - lastPosition_) / seconds;
    velocity = Vector2::Lerp(velocity, speed, seconds * 10);
  }
  if (MeasureBounds() == lastBounds_) return;
  RebuildAfterLayout();
  onValueChanged(GetNormalizedPosition());
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
}

void ScrollRect::Describe(TypeBuilder<ScrollRect>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<RectTransform>()))
      .Field("content", &Self::content)
      .Field("viewport", &Self::viewport)
      .Field("horizontal", &Self::horizontal)
      .Field("vertical", &Self::vertical)
      .Field("movementType", &Self::movementType)
      .Field("elasticity", &Self::elasticity)
      .Field("inertia", &Self::inertia)
      .Field("decelerationRate", &Self::decelerationRate)
      .Field("scrollSensitivity", &Self::scrollSensitivity)
      .Field("horizontalScrollbarVisibility", &Self::horizontalScrollbarVisibility)
      .Field("verticalScrollbarVisibility", &Self::verticalScrollbarVisibility)
      .Field("onValueChanged", &Self::onValueChanged);
  type.Field("velocity", &Self::velocity).Transient();
  type.Property("horizontalScrollbar", &Self::GetHorizontalScrollbar, &Self::SetHorizontalScrollbar)
      .Stored();
  type.Property("verticalScrollbar", &Self::GetVerticalScrollbar, &Self::SetVerticalScrollbar)
      .Stored();
  type.Property("normalizedPosition", &Self::GetNormalizedPosition, &Self::SetNormalizedPosition)
      .Property("horizontalNormalizedPosition", &Self::GetHorizontalNormalizedPosition,
                &Self::SetHorizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &Self::GetVerticalNormalizedPosition,
                &Self::SetVerticalNormalizedPosition)
      .Method("StopMovement", &Self::StopMovement)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnEndDrag", &Self::OnEndDrag);
}

}  // namespace ostrel::engine
