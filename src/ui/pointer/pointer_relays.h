#pragma once

#include <vector>

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"

namespace ostrel::ui {

/// Relays the pointer and selection events of its node to events that scripts bind, each kind
/// switched on by one bit of `handlerState`.
class OstrelEventHandler final : public UIBehaviour,
                                 public IPointerEnterHandler,
                                 public IPointerExitHandler,
                                 public IPointerDownHandler,
                                 public IPointerUpHandler,
                                 public IPointerClickHandler,
                                 public IInitializePotentialDragHandler,
                                 public IBeginDragHandler,
                                 public IDragHandler,
                                 public IEndDragHandler,
                                 public IDropHandler,
                                 public IScrollHandler,
                                 public IUpdateSelectedHandler,
                                 public ISelectHandler,
                                 public IDeselectHandler,
                                 public IMoveHandler,
                                 public ISubmitHandler,
                                 public ICancelHandler {
  OSTREL_CLASS(OstrelEventHandler, UIBehaviour, "")

 public:
  /// The mask bit of a kind is 1 shifted left by its number.
  enum class EventHandlerType {
    PointerEnterHandler,
    PointerExitHandler,
    PointerDownHandler,
    PointerUpHandler,
    PointerClickHandler,
    InitializePotentialDragHandler,
    BeginDragHandler,
    DragHandler,
    EndDragHandler,
    DropHandler,
    ScrollHandler,
    UpdateSelectedHandler,
    SelectHandler,
    DeselectHandler,
    MoveHandler,
    SubmitHandler,
    CancelHandler,
  };
  OSTREL_NESTED_ENUM(EventHandlerType, "OstrelEventHandler", PointerEnterHandler,
                     PointerExitHandler, PointerDownHandler, PointerUpHandler, PointerClickHandler,
                     InitializePotentialDragHandler, BeginDragHandler, DragHandler, EndDragHandler,
                     DropHandler, ScrollHandler, UpdateSelectedHandler, SelectHandler,
                     DeselectHandler, MoveHandler, SubmitHandler, CancelHandler)

  using OstrelEventDataEvent = HandlerList<void(BaseEventData& data)>;
  using OstrelEvent = HandlerList<void()>;

  int handlerState = 0;
  OstrelEventDataEvent beginDrag, drag, endDrag, drop, pointerEnter, pointerExit, pointerDown,
      pointerUp, pointerClick, initializePotentialDrag, scroll;
  OstrelEvent updateSelected, select, deselect;
  OstrelEventDataEvent move;
  OstrelEvent submit, cancel;

  void SetHandlerState(EventHandlerType type, bool isSate);
  bool IsState(EventHandlerType type) const;
  /// Whether the position of the last pointer event hits this node now; false before any.
  bool IsRayResult();

  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnPointerClick(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnDrop(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;
  void OnUpdateSelected(BaseEventData& event) override;
  void OnSelect(BaseEventData& event) override;
  void OnDeselect(BaseEventData& event) override;
  void OnMove(AxisEventData& event) override;
  void OnSubmit(BaseEventData& event) override;
  void OnCancel(BaseEventData& event) override;

 private:
  /// Whatever the mask.
  void Relay(EventHandlerType type, OstrelEventDataEvent& event, PointerEventData& data);
  void Raise(EventHandlerType type, const OstrelEvent& event) const;

  std::vector<RaycastResult> raycastResults;
  Ref<PointerEventData> mLastPointerEventData;
};

/// Passes the pointer events that reach its node on to the node right below it, so that an
/// overlay does not swallow them. A drag goes on to what lay below where it began.
class OstrelEventBroadcast final : public UIBehaviour,
                                   public IPointerEnterHandler,
                                   public IPointerExitHandler,
                                   public IPointerDownHandler,
                                   public IPointerUpHandler,
                                   public IPointerClickHandler,
                                   public IInitializePotentialDragHandler,
                                   public IBeginDragHandler,
                                   public IDragHandler,
                                   public IEndDragHandler,
                                   public IDropHandler,
                                   public IScrollHandler {
  OSTREL_CLASS(OstrelEventBroadcast, UIBehaviour, "")

 public:
  /// Numbered as the first eleven kinds of the event handler.
  enum class BroadcastHandlerType {
    PointerEnterHandler,
    PointerExitHandler,
    PointerDownHandler,
    PointerUpHandler,
    PointerClickHandler,
    InitializePotentialDragHandler,
    BeginDragHandler,
    DragHandler,
    EndDragHandler,
    DropHandler,
    ScrollHandler,
  };
  OSTREL_NESTED_ENUM(BroadcastHandlerType, "OstrelEventBroadcast", PointerEnterHandler,
                     PointerExitHandler, PointerDownHandler, PointerUpHandler, PointerClickHandler,
                     InitializePotentialDragHandler, BeginDragHandler, DragHandler, EndDragHandler,
                     DropHandler, ScrollHandler)

  /// Lets buttons tell a click passed on by a broadcaster: during such a click
  /// OstrelButton::NormalClick is false, and the next frame sets it back.
  class DelayResetClickState final : public Behaviour {
    OSTREL_CLASS(DelayResetClickState, Behaviour, "OstrelEventBroadcast")

   public:
    static inline Weak<DelayResetClickState> instance;

    static void DelayReset();

   protected:
    void Update() override;
  };

  int handlerState = 0;

  void SetHandlerState(BroadcastHandlerType type, bool isSate);
  bool IsState(BroadcastHandlerType type) const;

  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnPointerClick(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnDrop(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;

 private:
  /// Raycasts at the event's position into `raycastResults`, and passes the event on.
  template <class Handler>
  void PassOnHere(BroadcastHandlerType type, PointerEventData& event);
  /// Executes the handler on the result below this node's own, if there is one.
  template <class Handler>
  void PassOn(const std::vector<RaycastResult>& results, PointerEventData& event) const;
  template <class Handler>
  void Hand(const RaycastResult& below, PointerEventData& event) const;

  std::vector<RaycastResult> raycastResults;
  std::vector<RaycastResult> dragResults;
};

}  // namespace ostrel::ui
