/*
 * Turns overridden event handlers into calls of assignable callbacks. An event arrives at its
 * override, which passes the matching field to `Call`, and that runs it with the listener's node
 * and the event if it is set.
 */
#pragma once

#include "engine/input/event_trigger.h"

namespace ostrel::ui {

/// An event trigger whose nine common kinds call plain callbacks with its node and the event.
class EventTriggerListener final : public EventTrigger {
  OSTREL_CLASS(EventTriggerListener, EventTrigger, "")

 public:
  using VoidDelegate = Callback<void(const Weak<StageNode>& node, BaseEventData& data)>;

  // One callback per kind, so assigning a field replaces what was there. Scripts see these exact
  // spellings, `onBegainDrag` included.
  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect, onBegainDrag,
      onEndDrag;

  /// Adds one when the node has none.
  static Weak<EventTriggerListener> Get(const StageNode& node);

  // These overrides do not call the base class, so its own handling of these nine kinds does not
  // run. Other kinds keep it.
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

}  // namespace ostrel::ui
