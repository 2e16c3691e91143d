/*
 * Enters the input, event, collider and canvas widget types in the reflection registry with a
 * single call.
 */
#include "engine/input/types.h"

#include "engine/canvas/widgets/dropdown.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/canvas/widgets/slider.h"
#include "engine/canvas/widgets/toggle.h"
#include "engine/input/collider.h"
#include "engine/input/event_trigger.h"
#include "engine/input/gestures.h"
#include "engine/input/input_module.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterInputTypes() {
  // Nested types, such as PointerEventData::InputButton, are named on their own beside the class
  // that holds them. Keystroke and InputFeed, which carry no reflection macro in input.h, are left
  // out.
  Register<Input, KeyCode, Touch, TouchPhase, TouchType, Gesture, Gestures>();
  Register<BaseEventData, AxisEventData, MoveDirection, RaycastResult>();
  Register<PointerEventData, PointerEventData::InputButton, EventTrigger, EventTriggerType>();
  // InputModule is listed although its Describe adds no members.
  Register<EventSystem, InputModule, GraphicRaycaster>();
  Register<Collider2D, BoxCollider2D, CircleCollider2D, CapsuleCollider2D, PolygonCollider2D>();
  Register<BoxCollider, RaycastHit, Physics>();
  Register<Selectable, Selectable::Transition, Selectable::SelectionState, ColorBlock,
           SpriteState>();
  Register<Button, Toggle, Toggle::ToggleTransition, ToggleGroup, Dropdown>();
  Register<Slider, Scrollbar, SlideDirection>();
  Register<ScrollRect, ScrollRect::MovementType, ScrollRect::ScrollbarVisibility>();
  Register<InputField, InputField::ContentType, GlyphInputField>();
}

}  // namespace ostrel::engine
