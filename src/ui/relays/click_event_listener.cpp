/*
 * Turns the pointer events of a node into calls of single callbacks: clicks are sorted by their
 * count, and presses and releases also keep the flag that GetIsPressed reads.
 */
#include "ui/relays/click_event_listener.h"

#include "reflect/type_builder.h"

namespace ostrel::ui {

Weak<ClickEventListener> ClickEventListener::Get(const Weak<StageNode>& node) {
  return node->GetOrAddComponent<ClickEventListener>();
}

void ClickEventListener::OnPointerClick(PointerEventData& event) {
  // Only a count of exactly 2 picks the double click handler, and if that is unset nothing is
  // called; counts 1 and 3 both go to clickedHandler.
  const Handler handler = event.clickCount == 2 ? doubleClickedHandler : clickedHandler;
  if (handler) handler(GetNode());
}

void ClickEventListener::OnPointerDown(PointerEventData& /*event*/) {
  // The flag changes before the callback, which can thus read the new state; OnPointerUp keeps the
  // same order.
  isPressed_ = true;
  if (const Handler handler = onPointerDownHandler) handler(GetNode());
}

void ClickEventListener::OnPointerUp(PointerEventData& /*event*/) {
  isPressed_ = false;
  if (const Handler handler = onPointerUpHandler) handler(GetNode());
}

void ClickEventListener::Describe(TypeBuilder<ClickEventListener>& type) {
  type.Field("clickedHandler", &Self::clickedHandler)
      .Field("doubleClickedHandler", &Self::doubleClickedHandler)
      .Field("onPointerDownHandler", &Self::onPointerDownHandler)
      .Field("onPointerUpHandler", &Self::onPointerUpHandler)
      .StaticMethod("Get", &Self::Get)
      .Method("SetPointerDownHandler", &Self::SetPointerDownHandler)
      .Method("SetPointerUpHandler", &Self::SetPointerUpHandler)
      .Property("IsPressed", &Self::GetIsPressed)
      .Method("OnPointerClick", &Self::OnPointerClick)
      .Method("OnPointerDown", &Self::OnPointerDown)
      .Method("OnPointerUp", &Self::OnPointerUp);
}

}  // namespace ostrel::ui
