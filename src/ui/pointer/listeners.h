#pragma once

#include "engine/input/event_trigger.h"

namespace ostrel::ui {

/// An event trigger whose nine common kinds call plain callbacks with its node and the event.
class EventTriggerListener final : public EventTrigger {
  OSTREL_CLASS(EventTriggerListener, EventTrigger, "")

 public:
  using VoidDelegate = Callback<void(const Weak<StageNode>& node, BaseEventData& data)>;

  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect, onBegainDrag,
      onEndDrag;

  /// Adds one when the node has none.
  static Weak<EventTriggerListener> Get(const StageNode& node);

  void OnPointerClick(PointerEventData& event) override { Call(onClick, event); }
  void OnPointerDown(PointerEventData& event) override { Call(onDown, event); }
  void OnPointerEnter(PointerEventData& event) override { Call(onEnter, event); }
  void OnPointerExit(PointerEventData& event) override { Call(onExit, event); }
  void OnPointerUp(PointerEventData& event) override { Call(onUp, event); }
  void OnSelect(BaseEventData& event) override { Call(onSelect, event); }
  void OnUpdateSelected(BaseEventData& event) override { Call(onUpdateSelect, event); }
  void OnBeginDrag(PointerEventData& event) override { Call(onBegainDrag, event); }
  void OnEndDrag(PointerEventData& event) override { Call(onEndDrag, event); }

 private:
  void Call(const VoidDelegate& callback, BaseEventData& event) const;
};

/// Tells clicks, double clicks, presses and releases of its node.
class ClickEventListener final : public Behaviour,
                                 public IPointerClickHandler,
                                 public IPointerDownHandler,
                                 public IPointerUpHandler {
  OSTREL_CLASS(ClickEventListener, Behaviour, "")

 public:
  using NodeHandler = Callback<void(const Weak<StageNode>& node)>;

  NodeHandler clickedHandler, doubleClickedHandler, onPointerDownHandler, onPointerUpHandler;

  /// Adds one when the node has none.
  static Weak<ClickEventListener> Get(const StageNode& node);

  bool GetIsPressed() const { return isPressed; }
  void SetPointerDownHandler(const NodeHandler& handler) { onPointerDownHandler = handler; }
  void SetPointerUpHandler(const NodeHandler& handler) { onPointerUpHandler = handler; }

  /// The second click of a double click is a double click only.
  void OnPointerClick(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

 private:
  void Call(const NodeHandler& handler) const;

  bool isPressed = false;
};

}  // namespace ostrel::ui
