#pragma once

#include <vector>

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {
class ScrollRect;
}

namespace ostrel::ui {

/// Moves a node with the pointer inside a canvas and reports the drag, with hover and drop
/// notification to what lies under the pointer. Positions are local points of `canvasRectangle`.
class OstrelDrag : public UIBehaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  OSTREL_CLASS(OstrelDrag, UIBehaviour, "")

 public:
  /// x, y, delta x, delta y.
  using OstrelDragEvent = HandlerList<void(float x, float y, float dx, float dy)>;

  // Kept for scripts; nothing reads them.
  static inline const Vector3 MOVE_X{1, 0, 0};
  static inline const Vector3 MOVE_Y{0, 1, 0};

  bool isMoveSelf = true;
  /// Kept for scripts; nothing reads it.
  bool isForceLo = true;
  Weak<RectTransform> canvasRectangle;
  OstrelDragEvent beginDrag, drag, endDrag;
  bool isMoveX = true;
  bool isMoveY = true;

  /// The first canvas at or above its node becomes `canvasRectangle`; false without one.
  bool AutoAddCanvas();

  const Weak<StageNode>& GetMoveTransform() const { return moveTransform; }
  /// None moves the component's own node.
  void SetMoveTransform(const Weak<StageNode>& node);

  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  /// An end that comes after the drag has already ended is dropped.
  void OnEndDrag(PointerEventData& event) override;

 protected:
  void Awake() override;
  void Update() override;
  /// The pointer's place in the canvas is measured again.
  void OnTransformParentChanged() override;

  virtual void DoBeginDrag(PointerEventData& event);
  virtual void DoDrag(PointerEventData& event);
  virtual void DoEndDrag(PointerEventData& event);

  /// False, with the error logged, without a canvas rectangle.
  bool ToCanvas(const PointerEventData& event, Vector2& point) const;

  Vector2 targetPostion;
  Vector2 offset;
  Vector2 beginDragPostion;
  bool isRectangle = false;
  Weak<StageNode> hoverObj;
  bool mIsDrag = false;
  Ref<PointerEventData> mLastPointerEventData;
  Weak<StageNode> mMoveTransform;

 private:
  void ComputePositions();
  Vector2 CurrentPosition() const;
  void UpdateHover(PointerEventData& event);
  void PassDropOn(PointerEventData& event);

  Weak<StageNode> moveTransform;
  std::vector<RaycastResult> raycastResults;
};

/// Turns its node by the drag, instead of moving it.
class OstrelDragRotation final : public OstrelDrag {
  OSTREL_CLASS(OstrelDragRotation, OstrelDrag, "")

 public:
  static constexpr int xDirection = 0, yDirection = 1;
  static constexpr int deltaX = 0, deltaY = 1;
  static constexpr int word = 0, self = 1;

  /// Only whether it is set counts.
  Weak<StageNode> moveRectangle;
  int mDirection = 0;
  int mDeltaValue = 0;
  /// Degrees per unit of pointer movement.
  float mDelta = 0;
  int mSpace = 0;

 protected:
  void DoBeginDrag(PointerEventData& event) override;
  void DoDrag(PointerEventData& event) override;
  void DoEndDrag(PointerEventData& event) override;
};

/// A drop target: it tells the dragged node that enters, leaves and is dropped on it.
class OstrelDrop final : public UIBehaviour,
                         public IDropHandler,
                         public IPointerEnterHandler,
                         public IPointerExitHandler {
  OSTREL_CLASS(OstrelDrop, UIBehaviour, "")

 public:
  using OstrelDropEvent = HandlerList<void(const Weak<StageNode>& dragged)>;

  OstrelDropEvent drop, pointerEnter, pointerExit;

  void OnDrop(PointerEventData& event) override;
  /// Only during a drag.
  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
};

/// Feeds the drags of a larger touch area to a drag component, and the drop to a drop target,
/// when they begin inside the drag component's rectangle.
class UIDragEventSender final : public Behaviour,
                                public IBeginDragHandler,
                                public IDragHandler,
                                public IEndDragHandler {
  OSTREL_CLASS(UIDragEventSender, Behaviour, "")

 public:
  Weak<OstrelDrag> drag;
  Weak<OstrelDrop> drop;

  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;

 private:
  bool isStartDrag = false;
};

/// Lifts an item out of a scroll list into a panel when the drag is more vertical than horizontal,
/// and leaves other drags to the list. A lifted item stays in the panel.
class ImageDrag final : public Behaviour,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
  OSTREL_CLASS(ImageDrag, Behaviour, "")

 public:
  Weak<StageNode> _panel;
  Weak<ScrollRect> _scrollRect;

  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;

 protected:
  /// Multi-touch goes off for the whole app.
  void Awake() override;

 private:
  bool PointerInWorld(const PointerEventData& event, Vector3& point) const;

  Vector3 _touchOffset;
  bool _isDragItem = false;
};

}  // namespace ostrel::ui
