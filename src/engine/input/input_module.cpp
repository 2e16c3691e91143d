/*
 * Turns the frame's touches, mouse and keys into calls on the handlers of stage nodes. Process
 * goes through the selected node's update, the touches, the mouse and then navigation. Each
 * pointer has a record in pointers_ that carries its press, drag and hover state from frame to
 * frame. PointerAt has to bring that record up to date first, since the steps that press, drag and
 * release read the position, the delta and the raycast from it.
 */
#include "engine/input/input_module.h"

#include <algorithm>

#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr float kDoubleClickSeconds = 0.3f;

// Buttons 0, 1 and 2 become -1, -2 and -3, so they can share pointers_ with the fingers; a
// pointerId of 0 or more is taken to be a finger.
constexpr int MouseId(int button) { return -1 - button; }

struct Arrow {
  KeyCode key;
  MoveDirection direction;
  Vector2 vector;
};

constexpr Arrow kArrows[] = {{KeyCode::LeftArrow, MoveDirection::Left, {-1, 0}},
                             {KeyCode::UpArrow, MoveDirection::Up, {0, 1}},
                             {KeyCode::RightArrow, MoveDirection::Right, {1, 0}},
                             {KeyCode::DownArrow, MoveDirection::Down, {0, -1}}};

bool IsAtOrBelow(const Weak<StageNode>& node, const Weak<StageNode>& ancestor) {
  return node && ancestor && node->GetTransform()->IsChildOf(*ancestor->GetTransform());
}

/// What would be lost for good if the mouse went unheard while the left button is down.
bool HasWheelOrOtherButtonEvent() {
  const auto changed = [](int button) {
    return Input::GetMouseButtonDown(button) || Input::GetMouseButtonUp(button);
  };
  return changed(1) || changed(2) || !Input::GetMouseScrollDelta().Equals({});
}

}  // namespace

void InputModule::Process() {
  const bool used = SendUpdateEventToSelectedObject();
  const bool touched = ProcessTouchEvents();
  // The first finger moves the mouse too, so hearing the mouse during a touch would make its
  // record hover over the same nodes as the finger's.
  if (Input::IsMousePresent() && (!touched || HasWheelOrOtherButtonEvent())) ProcessMouseEvent();
  // An update event that was used keeps the keys from navigating, and a used move keeps Return,
  // Space and Escape from counting in the same frame.
  if (!used && GetEventSystem()->sendNavigationEvents && !SendMoveEventToSelectedObject()) {
    SendSubmitEventToSelectedObject();
  }
}

Weak<EventSystem> InputModule::GetEventSystem() const { return EventSystem::GetCurrent(); }

bool InputModule::SendUpdateEventToSelectedObject() {
  const Weak<StageNode> selected = GetEventSystem()->GetCurrentSelected();
  if (!selected) return false;
  const auto event = New<BaseEventData>();
  Events::Execute<IUpdateSelectedHandler>(selected, *event);
  return event->used;
}

bool InputModule::SendMoveEventToSelectedObject() {
  bool used = false;
  // Keystrokes include repeats, so a held arrow goes on moving. The selection is read anew for
  // each stroke: when the first of two changes it, the second goes to the newly selected node.
  for (const Keystroke& stroke : Input::Keystrokes()) {
    const auto* arrow = std::ranges::find(kArrows, stroke.key, &Arrow::key);
    if (arrow == std::end(kArrows)) continue;
    const auto event = New<AxisEventData>();
    event->moveDir = arrow->direction;
    event->moveVector = arrow->vector;
    Events::Execute<IMoveHandler>(GetEventSystem()->GetCurrentSelected(), *event);
    used |= event->used;
  }
  return used;
}

bool InputModule::SendSubmitEventToSelectedObject() {
  const bool submit = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space);
  const bool cancel = Input::GetKeyDown(KeyCode::Escape);
  if (!submit && !cancel) return false;
  const Weak<StageNode> selected = GetEventSystem()->GetCurrentSelected();
  const auto event = New<BaseEventData>();
  if (submit) Events::Execute<ISubmitHandler>(selected, *event);
  if (cancel) Events::Execute<ICancelHandler>(selected, *event);
  return event->used;
}

bool InputModule::ProcessTouchEvents() {
  bool any = false;
  for (const Touch& touch : Input::Touches()) {
    if (touch.type == TouchType::Indirect) continue;
    any = true;
    ProcessTouch(touch);
  }
  return any;
}

void InputModule::ProcessTouch(const Touch& touch) {
  bool pressed = false;
  bool released = false;
  const Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
  ProcessTouchPress(*pointer, pressed, released);
  if (released) {
    RemovePointerData(*pointer);
  } else {
    ProcessMove(*pointer);
    ProcessDrag(*pointer);
  }
}

Ref<PointerEventData> InputModule::PointerAt(int id, Vector2 position) {
  Ref<PointerEventData>& known = pointers_[id];
  if (!known) {
    known = New<PointerEventData>();
    known->pointerId = id;
    // Starting at the given position makes a new pointer's first delta zero, rather than its
    // distance from the origin.
    known->position = position;
  }
  const Ref<PointerEventData> pointer = known;
  // Only what belongs to one frame is renewed here; pressPosition, pointerPress, dragging and
  // hovered stay. The delta has to be taken before the position is overwritten.
  pointer->used = false;
  pointer->delta = position - pointer->position;
  pointer->position = position;
  pointer->scrollDelta = {};
  const std::vector<RaycastResult> hits = GetEventSystem()->RaycastAll(position);
  pointer->pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
  return pointer;
}

Ref<PointerEventData> InputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                            bool& released) {
  pressed = touch.phase == TouchPhase::Began;
  released = touch.HasEnded();
  Ref<PointerEventData> pointer =
      PointerAt(touch.isMouse ? MouseId(0) : touch.fingerId, touch.position);
  // With no node under the pointer, Release has nothing to click or drop on, but it still sends
  // pointer-up and ends a running drag.
  if (touch.phase == TouchPhase::Canceled) pointer->pointerCurrentRaycast = {};
  return pointer;
}

void InputModule::RemovePointerData(const PointerEventData& pointer) {
  // The mouse stays where it is after a click, and goes on hovering there.
  if (pointer.pointerId >= 0) pointers_.erase(pointer.pointerId);
}

void InputModule::ProcessTouchPress(PointerEventData& pointer, bool pressed, bool released) {
  if (pressed) {
    // Enter comes before pointer-down. After a finger's release the exits come last, as a lifted
    // finger hovers over nothing.
    ProcessMove(pointer);
    Press(pointer);
  }
  if (released) {
    Release(pointer);
    if (pointer.pointerId >= 0) Hover(pointer, nullptr);
  }
}

// The left button is a touch while it is down, so only its hovering is done here.
void InputModule::ProcessMouseEvent() {
  const Ref<PointerEventData> mouse = PointerAt(MouseId(0), Input::GetMousePosition());
  ProcessMove(*mouse);

  for (const int button : {1, 2}) {
    if (!Input::GetMouseButton(button) && !Input::GetMouseButtonUp(button)) continue;
    // These records outlive the release, so the first delta of a new press would span the time
    // between; Press sets it to zero.
    const Ref<PointerEventData> pointer = PointerAt(MouseId(button), mouse->position);
    pointer->button = static_cast<PointerEventData::InputButton>(button);
    if (Input::GetMouseButtonDown(button)) Press(*pointer);
    Input::GetMouseButtonUp(button) ? Release(*pointer) : ProcessDrag(*pointer);
  }

  mouse->scrollDelta = Input::GetMouseScrollDelta();
  if (!mouse->scrollDelta.Equals({})) {
    Events::ExecuteHierarchy<IScrollHandler>(mouse->pointerCurrentRaycast.node, *mouse);
  }
}

void InputModule::Press(PointerEventData& pointer) {
  const Weak<StageNode> hit = pointer.pointerCurrentRaycast.node;
  pointer.eligibleForClick = true;
  pointer.delta = {};
  pointer.dragging = false;
  pointer.useDragThreshold = true;
  pointer.pressPosition = pointer.position;
  pointer.pointerPressRaycast = pointer.pointerCurrentRaycast;

  if (Events::FindHandler<ISelectHandler>(hit) != GetEventSystem()->GetCurrentSelected()) {
    GetEventSystem()->SetSelected(nullptr, &pointer);
  }

  Weak<StageNode> pressed = Events::FindHandler<IPointerDownHandler>(hit);
  if (!pressed) pressed = Events::FindHandler<IPointerClickHandler>(hit);
  const float now = Time::UnscaledTime();
  // Each press is timed against the one before, not against the first of the row. Presses on one
  // node at 0, 0.2 and 0.4 seconds count 1, 2 and 3; one at 0.9 starts again at 1. Fingers and
  // buttons share the count.
  const bool again = pressed == lastPressed_ && now - lastPressTime_ < kDoubleClickSeconds;
  pointer.clickCount = clickCount_ = again ? clickCount_ + 1 : 1;
  pointer.clickTime = lastPressTime_ = now;
  pointer.pointerPress = lastPressed_ = pressed;
  Events::Execute<IPointerDownHandler>(pressed, pointer);

  pointer.pointerDrag = Events::FindHandler<IDragHandler>(hit);
  Events::Execute<IInitializePotentialDragHandler>(pointer.pointerDrag, pointer);
}

void InputModule::Release(PointerEventData& pointer) {
  const Weak<StageNode> hit = pointer.pointerCurrentRaycast.node;
  Events::Execute<IPointerUpHandler>(pointer.pointerPress, pointer);

  const Weak<StageNode> clicked = Events::FindHandler<IPointerClickHandler>(hit);
  // The graphic that was hit may have been replaced since, as an icon or a label can be.
  const Weak<StageNode> pressed =
      pointer.pointerPressRaycast.node ? pointer.pointerPressRaycast.node : pointer.pointerPress;
  // The press and the release may hit different nodes, such as a button's icon and then its label,
  // as long as both lead to one click handler. A click rules out the drop.
  if (pointer.eligibleForClick && clicked &&
      clicked == Events::FindHandler<IPointerClickHandler>(pressed)) {
    Events::Execute<IPointerClickHandler>(clicked, pointer);
  } else if (pointer.dragging && pointer.pointerDrag) {
    Events::ExecuteHierarchy<IDropHandler>(hit, pointer);
  }
  pointer.eligibleForClick = false;
  pointer.pointerPress = nullptr;

  // End-drag comes after the drop, and dragging and pointerDrag are cleared last, so a drop
  // handler can still see what was dragged.
  if (pointer.dragging) Events::Execute<IEndDragHandler>(pointer.pointerDrag, pointer);
  pointer.dragging = false;
  pointer.pointerDrag = nullptr;
}

void InputModule::ProcessMove(PointerEventData& pointer) {
  Hover(pointer, pointer.pointerCurrentRaycast.node);
}

void InputModule::Hover(PointerEventData& pointer, const Weak<StageNode>& node) {
  if (pointer.pointerEnter == node) return;
  pointer.pointerEnter = node;
  // A copy, since the parameter may refer to this pointer's own raycast, which a handler below
  // could change.
  const Weak<StageNode> entered = node;

  // Going from /A/B/C to /A/D sends exit to C and B, keeps A and sends enter to D alone. The list
  // runs from the innermost node outwards, so fresh nodes go in front.
  for (const Weak<StageNode>& left : std::exchange(pointer.hovered, {})) {
    if (IsAtOrBelow(entered, left)) {
      pointer.hovered.push_back(left);
    } else {
      Events::Execute<IPointerExitHandler>(left, pointer);
    }
  }

  std::vector<Weak<StageNode>> fresh;
  for (Weak<Transform> at = entered ? entered->GetTransform() : nullptr; at; at = at->GetParent()) {
    if (!std::ranges::count(pointer.hovered, at->GetNode())) fresh.push_back(at->GetNode());
  }
  pointer.hovered.insert(pointer.hovered.begin(), fresh.begin(), fresh.end());
  for (const Weak<StageNode>& each : fresh) Events::Execute<IPointerEnterHandler>(each, pointer);
}

void InputModule::ProcessDrag(PointerEventData& pointer) {
  if (!pointer.pointerDrag || pointer.delta.Equals({})) return;
  if (!pointer.dragging) {
    const float moved = Vector2::Distance(pointer.pressPosition, pointer.position);
    // The distance is from the press, not summed: with a threshold of 10, a pointer 9 away waits
    // and one 10 away starts. Once dragging, coming back nearer does not stop it. Press sets
    // useDragThreshold before the potential-drag event, so a handler of that event can lift it.
    if (pointer.useDragThreshold && moved < GetEventSystem()->pixelDragThreshold) return;
    Events::Execute<IBeginDragHandler>(pointer.pointerDrag, pointer);
    pointer.dragging = true;
  }
  // A drag that goes to another node, such as the list around a button, calls off the click.
  if (pointer.pointerPress != pointer.pointerDrag) {
    Events::Execute<IPointerUpHandler>(pointer.pointerPress, pointer);
    pointer.eligibleForClick = false;
    pointer.pointerPress = nullptr;
  }
  Events::Execute<IDragHandler>(pointer.pointerDrag, pointer);
}

// Empty, so the type is registered without any described member.
void InputModule::Describe(TypeBuilder<InputModule>&) {}

}  // namespace ostrel::engine
