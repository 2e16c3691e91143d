#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>

#include "engine/input/event_system.h"
#include "engine/input/gestures.h"
#include "engine/input/window_input.h"
#include "engine/scene/frame.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int64_t kMouseFinger = INT64_MIN;

struct Switch {
  bool held = false;
  bool changed = false;

  bool WentDown() const { return held && changed; }
  bool WentUp() const { return !held && changed; }

  /// False when it has to wait for the next frame.
  bool Set(bool down) {
    if (held == down) return true;
    if (changed) return false;
    held = down;
    changed = true;
    return true;
  }
};

class Devices {
 public:
  std::map<KeyCode, Switch> keys;
  std::vector<Keystroke> keystrokes;
  std::string composition;
  std::array<Switch, 3> buttons;
  Vector2 mousePosition;
  Vector2 wheel;
  bool mousePresent = false;
  std::vector<Touch> touches;
  /// Each gives false when it has to wait for the next frame.
  std::deque<std::function<bool(Devices&)>> pending;

  void BeginFrame() {
    Settle();
    while (!pending.empty() && pending.front()(*this)) pending.pop_front();
  }

  Switch KeyState(KeyCode key) const {
    const auto found = keys.find(key);
    return found == keys.end() ? Switch() : found->second;
  }

  bool PressKey(KeyCode key, bool down) {
    if (!keys[key].Set(down)) return false;
    if (down) {
      keystrokes.push_back(
          {.key = key,
           .shift = KeyState(KeyCode::LeftShift).held || KeyState(KeyCode::RightShift).held,
           .control = KeyState(KeyCode::LeftControl).held || KeyState(KeyCode::RightControl).held});
    }
    return true;
  }

  bool MoveMouse(Vector2 position) {
    // A press or a release is seen where it happened.
    if (std::ranges::any_of(buttons, &Switch::changed)) return false;
    mousePresent = true;
    mousePosition = position;
    return MoveFinger(kMouseFinger, TouchPhase::Moved, position, TouchType::Direct);
  }

  bool PressButton(int button, bool down) {
    mousePresent = true;
    if (button != 0) return At(buttons, button).Set(down);
    return MoveFinger(kMouseFinger, down ? TouchPhase::Began : TouchPhase::Ended, mousePosition,
                      TouchType::Direct);
  }

  bool MoveFinger(int64_t id, TouchPhase phase, Vector2 position, TouchType type) {
    const size_t index = std::ranges::find(sources_, id) - sources_.begin();
    if (index == touches.size()) return phase != TouchPhase::Began || AddFinger(id, position, type);

    Touch& touch = touches[index];
    if (touch.phase == TouchPhase::Began || touch.HasEnded()) return false;
    if (phase == TouchPhase::Began) return true;
    touch.deltaPosition += position - touch.position;
    touch.position = position;
    touch.phase = phase;
    if (id == primary_) {
      mousePosition = position;
      buttons[0].Set(!touch.HasEnded());
    }
    return true;
  }

 private:
  void Settle() {
    for (auto& [key, state] : keys) state.changed = false;
    for (Switch& button : buttons) button.changed = false;
    keystrokes.clear();
    wheel = {};
    for (size_t i = touches.size(); i-- > 0;) {
      if (touches[i].HasEnded()) {
        if (sources_[i] == primary_) primary_.reset();
        touches.erase(touches.begin() + i);
        sources_.erase(sources_.begin() + i);
      } else {
        touches[i].phase = TouchPhase::Stationary;
        touches[i].deltaPosition = {};
      }
    }
  }

  bool AddFinger(int64_t id, Vector2 position, TouchType type) {
    if (!touches.empty() && !Input::multiTouchEnabled) return !touches.front().HasEnded();
    if (touches.empty() && type == TouchType::Direct) {
      primary_ = id;
      mousePosition = position;
      buttons[0].Set(true);
    }
    int fingerId = 0;
    while (std::ranges::count(touches, fingerId, &Touch::fingerId)) ++fingerId;
    touches.push_back({fingerId, position, {}, TouchPhase::Began, type, id == kMouseFinger});
    sources_.push_back(id);
    return true;
  }

  /// The device's id of each touch.
  std::vector<int64_t> sources_;
  std::optional<int64_t> primary_;
};

Devices& State() {
  static Devices devices;
  return devices;
}

void Feed(std::function<bool(Devices&)> change) { State().pending.push_back(std::move(change)); }

}  // namespace

void Input::Start() {
  ListenToWindow();
  Frame::AddStep(Phase::Pointers, [] { State().BeginFrame(); });
  Frame::AddStep(Phase::Pointers, &EventSystem::ProcessFrame);
  Frame::AddStep(Phase::Pointers, &Gestures::ProcessFrame);
}

bool Input::GetKey(KeyCode key) { return State().KeyState(key).held; }
bool Input::GetKeyDown(KeyCode key) { return State().KeyState(key).WentDown(); }
bool Input::GetKeyUp(KeyCode key) { return State().KeyState(key).WentUp(); }
std::span<const Keystroke> Input::Keystrokes() { return State().keystrokes; }
const std::string& Input::GetCompositionString() { return State().composition; }

bool Input::IsMousePresent() { return State().mousePresent; }
Vector2 Input::GetMousePosition() { return State().mousePosition; }
Vector2 Input::GetMouseScrollDelta() { return State().wheel; }
bool Input::GetMouseButton(int button) { return At(State().buttons, button).held; }
bool Input::GetMouseButtonDown(int button) { return At(State().buttons, button).WentDown(); }
bool Input::GetMouseButtonUp(int button) { return At(State().buttons, button).WentUp(); }

std::span<const Touch> Input::Touches() { return State().touches; }
Touch Input::GetTouch(int index) { return At(State().touches, index); }

void Input::Describe(TypeBuilder<Input>& type) {
  type.StaticMethod("GetKey", &GetKey)
      .StaticMethod("GetKeyDown", &GetKeyDown)
      .StaticMethod("GetKeyUp", &GetKeyUp)
      .StaticProperty("mousePresent", &IsMousePresent)
      .StaticProperty("mousePosition", &GetMousePosition)
      .StaticProperty("mouseScrollDelta", &GetMouseScrollDelta)
      .StaticMethod("GetMouseButton", &GetMouseButton)
      .StaticMethod("GetMouseButtonDown", &GetMouseButtonDown)
      .StaticMethod("GetMouseButtonUp", &GetMouseButtonUp)
      .StaticProperty("touchCount", &GetTouchCount)
      .StaticMethod("GetTouch", &GetTouch)
      .StaticField("multiTouchEnabled", &multiTouchEnabled);
}

void Touch::Describe(TypeBuilder<Touch>& type) {
  type.Field("fingerId", &Touch::fingerId)
      .Field("position", &Touch::position)
      .Field("deltaPosition", &Touch::deltaPosition)
      .Field("phase", &Touch::phase)
      .Field("type", &Touch::type);
}

void InputFeed::Key(KeyCode key, bool down) {
  Feed([=](Devices& devices) { return devices.PressKey(key, down); });
}

void InputFeed::Text(std::string text) {
  Feed([text = std::move(text)](Devices& devices) {
    devices.keystrokes.push_back({.text = text});
    devices.composition.clear();
    return true;
  });
}

void InputFeed::Composition(std::string text) {
  Feed([text = std::move(text)](Devices& devices) {
    devices.composition = text;
    return true;
  });
}

void InputFeed::MoveMouse(Vector2 position) {
  Feed([=](Devices& devices) { return devices.MoveMouse(position); });
}

void InputFeed::MouseButton(int button, bool down) {
  CheckedIndex(button, State().buttons.size());
  Feed([=](Devices& devices) { return devices.PressButton(button, down); });
}

void InputFeed::Wheel(Vector2 notches) {
  Feed([=](Devices& devices) {
    devices.mousePresent = true;
    devices.wheel += notches;
    return true;
  });
}

void InputFeed::Finger(int64_t id, TouchPhase phase, Vector2 position, TouchType type) {
  Feed([=](Devices& devices) { return devices.MoveFinger(id, phase, position, type); });
}

}  // namespace ostrel::engine
