#include "engine/input/gestures.h"

#include <set>

#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

struct Recogniser {
  Gestures::Handlers touchStart;
  Gestures::Handlers pinch;
  Gestures::Handlers pinchEnd;
  std::set<int> ignoredFingers;
  std::optional<Gesture> lastPinch;
};

Recogniser& State() {
  static Recogniser state;
  return state;
}

void Raise(const Gestures::Handlers& handlers, Gesture gesture) {
  Guarded([&] { handlers(gesture); });
}

void Begin(const Touch& touch) {
  if (Gestures::uiDetection && !Gestures::uiCompatibility &&
      !EventSystem::GetCurrent()->RaycastAll(touch.position).empty()) {
    State().ignoredFingers.insert(touch.fingerId);
  } else {
    State().ignoredFingers.erase(touch.fingerId);
    Raise(State().touchStart, {touch.position});
  }
}

void Pinch(const Touch& a, const Touch& b) {
  const float before =
      Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
  const float change = Vector2::Distance(a.position, b.position) - before;
  if (change == 0) return;
  State().lastPinch = {(a.position + b.position) / 2, change};
  Raise(State().pinch, *State().lastPinch);
}

}  // namespace

Gestures::Handlers& Gestures::OnTouchStart() { return State().touchStart; }
Gestures::Handlers& Gestures::OnPinch() { return State().pinch; }
Gestures::Handlers& Gestures::OnPinchEnd() { return State().pinchEnd; }

void Gestures::ProcessFrame() {
  const Touch* fingers[2] = {};
  size_t count = 0;
  for (const Touch& touch : Input::Touches()) {
    if (touch.phase == TouchPhase::Began) Begin(touch);
    if (touch.HasEnded() || State().ignoredFingers.contains(touch.fingerId)) continue;
    if (count < 2) fingers[count++] = &touch;
  }
  if (count == 2) {
    Pinch(*fingers[0], *fingers[1]);
  } else if (const auto last = std::exchange(State().lastPinch, std::nullopt)) {
    Raise(State().pinchEnd, {last->position});
  }
}

void Gestures::Describe(TypeBuilder<Gestures>& type) {
  type.StaticField("onTouchStart", &OnTouchStart)
      .StaticField("onPinch", &OnPinch)
      .StaticField("onPinchEnd", &OnPinchEnd)
      .StaticField("uiDetection", &uiDetection)
      .StaticField("uiCompatibility", &uiCompatibility);
}

void Gesture::Describe(TypeBuilder<Gesture>& type) {
  type.Field("position", &Gesture::position).Field("deltaPinch", &Gesture::deltaPinch);
}

}  // namespace ostrel::engine
