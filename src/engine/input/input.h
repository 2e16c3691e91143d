#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

// clang-format off
/// A key that types an ASCII character has that character's code, in lower case.
enum class KeyCode {
  None = 0, Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 273, DownArrow, RightArrow, LeftArrow, Insert, Home, End, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  RightShift = 303, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt,
};
OSTREL_ENUM(KeyCode, "Stagehost", None, Backspace, Tab, Return, Escape, Space,
            Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
            A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Delete,
            UpArrow, DownArrow, RightArrow, LeftArrow, Insert, Home, End, PageUp, PageDown,
            F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
            RightShift, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt)
// clang-format on

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
OSTREL_ENUM(TouchPhase, "Stagehost", Began, Moved, Stationary, Ended, Canceled)

/// An indirect touch is on a pad, and not on the screen.
enum class TouchType { Direct, Indirect };
OSTREL_ENUM(TouchType, "Stagehost", Direct, Indirect)

struct Touch {
  OSTREL_STRUCT(Touch, "Stagehost")

  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
  /// Whether it is the left mouse button.
  bool isMouse = false;

  bool HasEnded() const { return phase >= TouchPhase::Ended; }
};

/// A key press, repeats included, or typed text.
struct Keystroke {
  KeyCode key = KeyCode::None;
  std::string text = {};
  bool shift = false;
  bool control = false;
};

/// The input devices as they stand in this frame. Positions are Screen points. The left mouse
/// button is also a touch, and the first finger also moves the mouse and holds its left button.
class Input {
  OSTREL_STATIC_CLASS(Input, "Stagehost")

 public:
  /// For Engine::Start: adds input and the event system to the frame.
  static void Start();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static std::span<const Keystroke> Keystrokes();
  /// What the input method holds before it is typed; empty without one.
  static const std::string& GetCompositionString();

  /// Whether a mouse has been heard from.
  static bool IsMousePresent();
  static Vector2 GetMousePosition();
  /// In notches; up and right are positive.
  static Vector2 GetMouseScrollDelta();
  /// 0 is the left button, 1 the right and 2 the middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  /// Oldest first. A touch is still here in the frame in which it ends.
  static std::span<const Touch> Touches();
  static int GetTouchCount() { return static_cast<int>(Touches().size()); }
  static Touch GetTouch(int index);

  /// Without it, a finger that comes while another is down is ignored.
  static inline bool multiTouchEnabled = true;

  /// For a text field: brings up the keyboard or the input method, or puts it away.
  static void SetTextInputActive(bool active);
  static std::string GetClipboard();
  static void SetClipboard(std::string_view text);
};

/// Where the window and replays put input. It takes effect in order, from the next input phase on;
/// a second change of one key, button or finger waits for the frame after, so that none is missed.
class InputFeed {
 public:
  /// A press of a key that is down already is a repeat.
  static void Key(KeyCode key, bool down);
  static void Text(std::string text);
  /// Typed text ends it.
  static void Composition(std::string text);
  static void MoveMouse(Vector2 position);
  static void MouseButton(int button, bool down);
  static void Wheel(Vector2 notches);
  static void Finger(int64_t id, TouchPhase phase, Vector2 position,
                     TouchType type = TouchType::Direct);
};

}  // namespace ostrel::engine
