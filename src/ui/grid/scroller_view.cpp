/*
 * Turns drag and wheel input into a new centre for a virtual content box, then asks the subclass
 * to place things to match. A drag records the cursor and the centre at its start, and each later
 * event sets the centre from those two. That path runs through `SetContentAnchoredPosition`, which
 * locks the axes that do not scroll, updates the view and lets `ValidateContentCenter` correct the
 * result. The wheel changes the centre directly and goes straight to `UpdateView`.
 */
#include "ui/grid/scroller_view.h"

#include "engine/canvas/rect_utility.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

// Smaller moves than this leave the view as it is.
constexpr float kMinMove = 9.9999994e-11f;

}  // namespace

const Weak<RectTransform>& ScrollerView::GetViewRect() {
  // The result is kept, so a `viewport` assigned after the first call is not picked up while the
  // cached rectangle is set.
  if (!viewRect) viewRect = viewport ? viewport : GetRectTransform();
  return viewRect;
}

void ScrollerView::RefreshViewBounds() {
  const Weak<RectTransform>& view = GetViewRect();
  // The view box sits at the origin, so `contentBounds.center` reads as the content's offset from
  // the middle of the view.
  viewBounds.center = {};
  viewBounds.size = view ? Vector3::Of(view->GetRect().Size()) : Vector3{};
}

void ScrollerView::Awake() {
  // The links' flags decide this, not whether a scrollbar is assigned. A value given through
  // `SetHorizontal` or `SetVertical` before this point is overwritten.
  horizontal_ = scrollbarHorizontal && scrollbarHorizontal->enable;
  vertical_ = scrollbarVertical && scrollbarVertical->enable;
  if (scrollbarHorizontal) {
    scrollbarHorizontal->OnAddListener(Bind(this, &Self::OnScrollValueChangeH));
  }
  if (scrollbarVertical) {
    scrollbarVertical->OnAddListener(Bind(this, &Self::OnScrollValueChangeV));
  }
  if (content) {
    const Rect rect = content->GetRect();
    contentBounds.center = Vector3::Of(rect.Center());
    contentBounds.size = Vector3::Of(rect.Size());
  }
  RefreshViewBounds();
}

void ScrollerView::OnDestroy() {
  // The scrollbars can outlive this view, so the handlers bound to it are taken off them.
  if (scrollbarHorizontal) scrollbarHorizontal->Destroy();
  if (scrollbarVertical) scrollbarVertical->Destroy();
}

// Measures the viewport again at each update, which is how a resize is noticed. An override that
// needs current `viewBounds` must call this or `RefreshViewBounds`.
void ScrollerView::OnUpdateView(ItemCreateType /*createType*/) { RefreshViewBounds(); }

void ScrollerView::OnInitializePotentialDrag(PointerEventData& event) {
  if (!event.IsLeftButton()) return;
  velocity = {};
}

void ScrollerView::OnBeginDrag(PointerEventData& event) {
  if (!event.IsLeftButton() || !IsActive()) return;
  Vector2 local;
  if (const Weak<RectTransform>& view = GetViewRect()) {
    RectUtility::ScreenPointToLocalPoint(*view, event.position, event.GetPressEventCamera(), local);
  }
  // `OnDrag` works from these two values and not from the last event, so errors do not add up.
  // With the cursor at y 10 and the centre at -200, a move to y 60 gives 60 - 10 - 200 = -150.
  pointerStartLocalCursor = local;
  contentStartPosition = contentBounds.center.XY();
  dragging = true;
  // A new drag cancels the elastic return still due from the one before.
  dragRun = false;
  onDragBegin();
}

void ScrollerView::OnDrag(PointerEventData& event) {
  if (!event.IsLeftButton() || !IsActive()) return;
  const Weak<RectTransform>& view = GetViewRect();
  Vector2 local;
  if (!view || !RectUtility::ScreenPointToLocalPoint(*view, event.position,
                                                     event.GetPressEventCamera(), local)) {
    return;
  }
  // Drags report `Wheel` too, so hooks cannot tell them from the mouse wheel by this value.
  SetContentAnchoredPosition(local - pointerStartLocalCursor + contentStartPosition,
                             ItemCreateType::Wheel);
  onDrag();
}

void ScrollerView::OnEndDrag(PointerEventData& event) {
  // Unlike the other drag steps this does not ask `IsActive`, so a drag can still end after the
  // view was switched off.
  if (!event.IsLeftButton()) return;
  dragging = false;
  dragRun = true;
  onDragEnd();
}

void ScrollerView::OnScrolling(PointerEventData& event) {
  if (!IsActive() || (!horizontal_ && !vertical_)) return;
  // Never held back by an edge, nor sprung back afterwards: screens rely on that.
  const float move = -event.scrollDelta.y * scrollSensitivity;
  // The vertical axis wins when both scroll. The check above ensures that the other branch means
  // horizontal, where the wheel's y drives x.
  if (vertical_) {
    contentBounds.center.y += move;
  } else {
    contentBounds.center.x += move;
  }
  UpdateView(ItemCreateType::Wheel);
}

Vector2 ScrollerView::Restricted(Vector2 position) const {
  if (!horizontal_) position.x = contentBounds.center.x;
  if (!vertical_) position.y = contentBounds.center.y;
  return position;
}

bool ScrollerView::MoveCenter(Vector2 position, ItemCreateType createType) {
  // Both sides are squared distances, so the limit is about 0.00001 units. Below it the view is
  // not updated and no cell is placed again.
  if ((position - contentBounds.center.XY()).SqrMagnitude() < kMinMove) return false;
  contentBounds.center = Vector3::Of(position);
  UpdateView(createType);
  return true;
}

void ScrollerView::SetContentAnchoredPosition(Vector2 position, ItemCreateType createType) {
  MoveCenter(Restricted(position), createType);
  // Runs even when the centre did not move, and after the move, because it judges the centre
  // already stored.
  ValidateContentCenter(createType, false);
}

void ScrollBounds::Describe(TypeBuilder<ScrollBounds>& type) {
  type.Field("center", &ScrollBounds::center)
      .Field("size", &ScrollBounds::size)
      .Property("extents", &ScrollBounds::Extents)
      .Property("min", &ScrollBounds::Min)
      .Property("max", &ScrollBounds::Max);
}

void ScrollerView::Describe(TypeBuilder<ScrollerView>& type) {
  // State that changes while running is marked transient; the settings from `viewport` to
  // `content` are hidden but not transient.
  type.Field("viewRect", &Self::viewRect).Transient().Hidden();
  type.Field("viewBounds", &Self::viewBounds).Transient().Hidden();
  type.Field("contentBounds", &Self::contentBounds).Transient().Hidden();
  type.Field("pointerStartLocalCursor", &Self::pointerStartLocalCursor).Transient().Hidden();
  type.Field("contentStartPosition", &Self::contentStartPosition).Transient().Hidden();
  type.Field("dragging", &Self::dragging).Transient().Hidden();
  type.Field("dragRun", &Self::dragRun).Transient().Hidden();
  type.Field("velocity", &Self::velocity).Transient().Hidden();
  type.Field("viewport", &Self::viewport).Hidden();
  type.Field("scrollbarHorizontal", &Self::scrollbarHorizontal).Hidden();
  type.Field("scrollbarVertical", &Self::scrollbarVertical).Hidden();
  type.Field("movementType", &Self::movementType).Hidden();
  type.Field("elasticity", &Self::elasticity).Hidden();
  type.Field("inertia", &Self::inertia).Hidden();
  type.Field("inertiaCoeffecient", &Self::inertiaCoeffecient).Hidden();
  type.Field("scrollSensitivity", &Self::scrollSensitivity).Hidden();
  type.Field("rubberScale", &Self::rubberScale).Hidden();
  type.Field("reverseDirection", &Self::reverseDirection).Hidden();
  type.Field("content", &Self::content).Hidden();
  type.Field("onDragBegin", &Self::onDragBegin)
      .Field("onDrag", &Self::onDrag)
      .Field("onDragEnd", &Self::onDragEnd)
      .Property("Horizontal", &Self::GetHorizontal, &Self::SetHorizontal)
      .Transient()
      .Property("Vertical", &Self::GetVertical, &Self::SetVertical)
      .Transient()
      .Property("Content", &Self::GetContent, &Self::SetContent)
      .Transient()
      .Property("ViewRect", &Self::GetViewRect)
      .Property("AtFront", &Self::AtFront)
      .Property("AtBack", &Self::AtBack)
      .Method("UpdateView", &Self::UpdateView)
      .Method("StopMovement", &Self::StopMovement)
      .Method("OnInitializePotentialDrag", &Self::OnInitializePotentialDrag)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnEndDrag", &Self::OnEndDrag)
      .Method("OnScroll", &Self::OnScroll);
}

}  // namespace ostrel::ui
