#include "ui/pointer/listeners.h"

#include "reflect/type_builder.h"

namespace ostrel::ui {

Weak<EventTriggerListener> EventTriggerListener::Get(const StageNode& node) {
  return node.GetOrAddComponent<EventTriggerListener>();
}

void EventTriggerListener::Call(const VoidDelegate& callback, BaseEventData& event) const {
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

Weak<ClickEventListener> ClickEventListener::Get(const StageNode& node) {
  return node.GetOrAddComponent<ClickEventListener>();
}

void ClickEventListener::Call(const NodeHandler& handler) const {
  if (const auto call = handler) call(GetNode());
}

void ClickEventListener::OnPointerClick(PointerEventData& event) {
  Call(event.clickCount == 2 ? doubleClickedHandler : clickedHandler);
}

void ClickEventListener::OnPointerDown(PointerEventData&) {
  isPressed = true;
  Call(onPointerDownHandler);
}

void ClickEventListener::OnPointerUp(PointerEventData&) {
  isPressed = false;
  Call(onPointerUpHandler);
}

void ClickEventListener::Describe(TypeBuilder<ClickEventListener>& type) {
  using Self = ClickEventListener;
  type.StaticMethod("Get", &Get)
      .Field("clickedHandler", &Self::clickedHandler)
      .Field("doubleClickedHandler", &Self::doubleClickedHandler)
      .Field("onPointerDownHandler", &Self::onPointerDownHandler)
      .Field("onPointerUpHandler", &Self::onPointerUpHandler)
      .Property("IsPressed", &Self::GetIsPressed)
      .Method("SetPointerDownHandler", &Self::SetPointerDownHandler)
      .Method("SetPointerUpHandler", &Self::SetPointerUpHandler);
}

}  // namespace ostrel::ui
