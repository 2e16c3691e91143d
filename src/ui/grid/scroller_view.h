#pragma once

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"
#include "ui/grid/scroller_parts.h"
#include "ui/scrolling/item_create_type.h"

namespace ostrel::ui {

/// A box by its centre and size, in the viewport's space.
struct ScrollBounds {
  OSTREL_STRUCT(ScrollBounds, "ScrollerView")

  Vector3 center;
  Vector3 size;

  Vector3 Extents() const { return size * 0.5f; }
  Vector3 Min() const { return center - Extents(); }
  Vector3 Max() const { return center + Extents(); }
};

using ScrollDragEvent = HandlerList<void()>;

/// The base of the grid scroller: a viewport, a virtual content box whose centre is the scroll
/// position, and drag and wheel input. It moves nothing by itself; `OnUpdateView` places things.
class ScrollerView : public UIBehaviour,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
  OSTREL_CLASS(ScrollerView, UIBehaviour, "")

 public:
  using Axis = RectTransform::Axis;
  using MovementType = ScrollRect::MovementType;

  Weak<RectTransform> viewRect;
  ScrollBounds viewBounds;
  ScrollBounds contentBounds;
  Vector2 pointerStartLocalCursor;
  Vector2 contentStartPosition;
  bool dragging = false;
  /// A drag has ended and its elastic return is still due.
  bool dragRun = false;
  /// Set to zero, and read by nothing.
  Vector2 velocity;
  ScrollDragEvent onDragBegin;
  ScrollDragEvent onDrag;
  ScrollDragEvent onDragEnd;
  Weak<RectTransform> content;
  Weak<RectTransform> viewport;
  Ref<ScrollbarInfo> scrollbarHorizontal = New<ScrollbarInfo>(Axis::Horizontal);
  Ref<ScrollbarInfo> scrollbarVertical = New<ScrollbarInfo>(Axis::Vertical);
  MovementType movementType = MovementType::Elastic;
  /// Both the share of the distance closed in a frame and the distance at which it snaps.
  float elasticity = 0.1f;
  bool inertia = true;
  /// The release momentum is divided by it.
  float inertiaCoeffecient = 0.1f;
  float scrollSensitivity = 30;
  float rubberScale = 1;
  bool reverseDirection = false;

  /// Taken from the scrollbar links when it is created.
  bool GetHorizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool GetVertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  const Weak<RectTransform>& GetContent() const { return content; }
  void SetContent(const Weak<RectTransform>& rect) { content = rect; }
  /// The viewport, or else its own rectangle.
  const Weak<RectTransform>& GetViewRect();

  virtual bool AtFront() const { return false; }
  virtual bool AtBack() const { return false; }
  void UpdateView(ItemCreateType createType) { OnUpdateView(createType); }
  void StopMovement() { velocity = {}; }

  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override { OnScrolling(event); }

 protected:
  void Awake() override;
  void OnDestroy() override;

  virtual void OnUpdateView(ItemCreateType createType);
  virtual void ValidateContentCenter(ItemCreateType /*createType*/, bool /*lerp*/) {}
  virtual void OnScrolling(PointerEventData& event);
  virtual void OnScrollValueChangeH(float /*value*/) {}
  virtual void OnScrollValueChangeV(float /*value*/) {}
  virtual void SetContentAnchoredPosition(Vector2 position, ItemCreateType createType);

  /// The position with the axes that do not scroll kept where the centre is.
  Vector2 Restricted(Vector2 position) const;
  /// Moves the centre and updates the view, when the point is not the centre already.
  bool MoveCenter(Vector2 position, ItemCreateType createType);
  void RefreshViewBounds();

 private:
  bool horizontal_ = false;
  bool vertical_ = false;
};

}  // namespace ostrel::ui
