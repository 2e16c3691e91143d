#pragma once

#include <array>

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class Scrollbar;

/// Moves a content rectangle behind a viewport by dragging, by the wheel and by scrollbars, with
/// inertia and elastic edges. The content may be moved and resized from outside at any time.
class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  OSTREL_CLASS(ScrollRect, UIBehaviour, "Stagehost")

 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  OSTREL_NESTED_ENUM(MovementType, "Stagehost.ScrollRect", Unrestricted, Elastic, Clamped)
  /// Both automatic kinds hide a bar that has nothing to scroll; neither resizes the viewport.
  enum class ScrollbarVisibility { Permanent, AutoHide, AutoHideAndExpandViewport };
  OSTREL_NESTED_ENUM(ScrollbarVisibility, "Stagehost.ScrollRect", Permanent, AutoHide,
                     AutoHideAndExpandViewport)

  Weak<RectTransform> content;
  /// Its own rectangle when there is none.
  Weak<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// About how many seconds the content takes to spring back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// The share of the speed that is left after a second.
  float decelerationRate = 0.135f;
  /// Canvas units for a notch of the wheel.
  float scrollSensitivity = 40;
  ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  /// In canvas units a second.
  Vector2 velocity;
  /// Raised in LateUpdate, with the normalized position, when the content or the view has changed.
  HandlerList<void(Vector2)> onValueChanged;

  const Weak<Scrollbar>& GetHorizontalScrollbar() const { return scrollbars_[0]; }
  void SetHorizontalScrollbar(const Weak<Scrollbar>& bar) { SetScrollbar(0, bar); }
  const Weak<Scrollbar>& GetVerticalScrollbar() const { return scrollbars_[1]; }
  void SetVerticalScrollbar(const Weak<Scrollbar>& bar) { SetScrollbar(1, bar); }

  Weak<RectTransform> GetViewRect() const { return viewport ? viewport : GetRectTransform(); }

  /// 0 shows the content's left or bottom end, and 1 the other.
  Vector2 GetNormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  float GetHorizontalNormalizedPosition() const { return GetNormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float position) { ScrollTo(0, position); }
  float GetVerticalNormalizedPosition() const { return GetNormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float position) { ScrollTo(1, position); }

  virtual void StopMovement() { velocity = {}; }
  /// Takes the content's present place as its last one, so that a jump made from outside does not
  /// count as speed, and updates the scrollbars.
  void RebuildAfterLayout();

  void OnInitializePotentialDrag(PointerEventData& event) override;
  /// In the middle of a drag, it makes the drag go on from where the content is now.
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;

  bool IsActive() const override { return UIBehaviour::IsActive() && content; }

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  /// In the view's space; the content is at least as large as the view.
  struct Bounds {
    Rect view;
    Rect content;
    bool operator==(const Bounds&) const = default;
  };

  bool Moves(int axis) const { return axis == 0 ? horizontal : vertical; }
  Bounds MeasureBounds() const;
  /// What would bring the content back over the view after it had moved by `shift`.
  Vector2 Correction(const Bounds& bounds, Vector2 shift = {}) const;
  bool PointInView(const PointerEventData& event, Vector2& point) const;
  void MoveContent(Vector2 position);
  void Coast(float seconds);
  void ScrollTo(int axis, float position);
  void SetScrollbar(int axis, const Weak<Scrollbar>& bar);
  void UpdateScrollbars(const Bounds& bounds);

  std::array<Weak<Scrollbar>, 2> scrollbars_;
  Bounds lastBounds_;
  Vector2 lastPosition_;
  Vector2 dragStartPoint_;
  Vector2 dragStartPosition_;
  bool dragging_ = false;
  bool updatingScrollbars_ = false;
};

}  // namespace ostrel::engine
