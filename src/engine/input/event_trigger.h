#pragma once

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

enum class EventTriggerType {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
  Scroll,
  UpdateSelected,
  Select,
  Deselect,
  Move,
  Submit,
  Cancel
};
OSTREL_ENUM(EventTriggerType, "Stagehost", PointerEnter, PointerExit, PointerDown, PointerUp,
            PointerClick, InitializePotentialDrag, BeginDrag, Drag, EndDrag, Drop, Scroll,
            UpdateSelected, Select, Deselect, Move, Submit, Cancel)

/// Takes every kind of event, so that none goes on to the nodes above, and tells `onEvent`.
class EventTrigger : public Behaviour,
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
  OSTREL_CLASS(EventTrigger, Behaviour, "Stagehost")

 public:
  HandlerList<void(EventTriggerType, BaseEventData&)> onEvent;

  void OnPointerEnter(PointerEventData& event) override { onEvent(Kind::PointerEnter, event); }
  void OnPointerExit(PointerEventData& event) override { onEvent(Kind::PointerExit, event); }
  void OnPointerDown(PointerEventData& event) override { onEvent(Kind::PointerDown, event); }
  void OnPointerUp(PointerEventData& event) override { onEvent(Kind::PointerUp, event); }
  void OnPointerClick(PointerEventData& event) override { onEvent(Kind::PointerClick, event); }
  void OnInitializePotentialDrag(PointerEventData& event) override {
    onEvent(Kind::InitializePotentialDrag, event);
  }
  void OnBeginDrag(PointerEventData& event) override { onEvent(Kind::BeginDrag, event); }
  void OnDrag(PointerEventData& event) override { onEvent(Kind::Drag, event); }
  void OnEndDrag(PointerEventData& event) override { onEvent(Kind::EndDrag, event); }
  void OnDrop(PointerEventData& event) override { onEvent(Kind::Drop, event); }
  void OnScroll(PointerEventData& event) override { onEvent(Kind::Scroll, event); }
  void OnUpdateSelected(BaseEventData& event) override { onEvent(Kind::UpdateSelected, event); }
  void OnSelect(BaseEventData& event) override { onEvent(Kind::Select, event); }
  void OnDeselect(BaseEventData& event) override { onEvent(Kind::Deselect, event); }
  void OnMove(AxisEventData& event) override { onEvent(Kind::Move, event); }
  void OnSubmit(BaseEventData& event) override { onEvent(Kind::Submit, event); }
  void OnCancel(BaseEventData& event) override { onEvent(Kind::Cancel, event); }

 private:
  using Kind = EventTriggerType;
};

}  // namespace ostrel::engine
