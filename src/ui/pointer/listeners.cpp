/*
 * Finds or adds a node's listener and passes its events on to the callbacks that scripts set as
 * fields. An event kind whose callback is unset is ignored.
 */
#include "ui/pointer/listeners.h"

#include "reflect/type_builder.h"

namespace ostrel::ui {

Weak<EventTriggerListener> EventTriggerListener::Get(const StageNode& node) {
  return node.GetOrAddComponent<EventTriggerListener>();
}

void EventTriggerListener::Call(const VoidDelegate& callback, BaseEventData& event) const {
  // Calls a copy, so a callback may replace or clear its own field while it is running.
  if (const auto call = callback) call(GetNode(), event);
}

void EventTriggerListener::Describe(TypeBuilder<EventTriggerListener>& type) {
  using Self = EventTriggerListener;
  type.StaticMethod("Get", &Get)
      .Field("onClick", &Self::onClick)
      .Field("onDown", &Self::onDown)
      .Field("onEnter", &Self::onEnter)
      .Field("onExit", &Self::onExit)
      .Field("onUp", &Self::onUp)
      .Field("onSelect", &Self::onSelect)
      .Field("onUpdateSelect", &Self::onUpdateSelect)
      .Field("onBegainDrag", &Self::onBegainDrag)
      .Field("onEndDrag", &Self::onEndDrag);
}

}  // namespace ostrel::ui
