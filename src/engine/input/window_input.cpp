/*
 * Turns SDL events into calls on InputFeed and links Input's text entry and clipboard to SDL.
 * ListenToWindow registers OnEvent, which sorts events by type and hands keys to KeyOf, buttons to
 * OnMouseButton and fingers to OnFinger. Clipboard text is also kept in a local string, which
 * stands in for the system clipboard while no window is open.
 */
#include "engine/input/window_input.h"

#include <SDL_clipboard.h>
#include <SDL_events.h>

#include <memory>

#include "engine/device/screen.h"
#include "engine/input/input.h"
#include "engine/render/window.h"

namespace ostrel::engine {
namespace {

KeyCode KeyOf(SDL_Keycode key) {
  using enum KeyCode;
  static constexpr std::pair<SDL_Keycode, KeyCode> kNamedKeys[] = {
      {SDLK_AC_BACK, Escape},   {SDLK_KP_ENTER, Return},    {SDLK_UP, UpArrow},
      {SDLK_DOWN, DownArrow},   {SDLK_RIGHT, RightArrow},   {SDLK_LEFT, LeftArrow},
      {SDLK_INSERT, Insert},    {SDLK_HOME, Home},          {SDLK_END, End},
      {SDLK_PAGEUP, PageUp},    {SDLK_PAGEDOWN, PageDown},  {SDLK_RSHIFT, RightShift},
      {SDLK_LSHIFT, LeftShift}, {SDLK_RCTRL, RightControl}, {SDLK_LCTRL, LeftControl},
      {SDLK_RALT, RightAlt},    {SDLK_LALT, LeftAlt}};
  // The cast needs KeyCode to share SDL's numbers below 128: SDLK_a is 97 and becomes KeyCode 97.
  if (key < 128) return static_cast<KeyCode>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    // Both enums must number F1 to F12 in a row: SDLK_F3 is SDLK_F1 + 2 and gives F1 + 2.
    return static_cast<KeyCode>(static_cast<int>(F1) + (key - SDLK_F1));
  }
  for (const auto& [named, code] : kNamedKeys) {
    if (named == key) return code;
  }
  // OnEvent drops a key that maps to None.
  return None;
}

void OnMouseButton(const SDL_MouseButtonEvent& event) {
  const int button = event.button == SDL_BUTTON_LEFT     ? 0
                     : event.button == SDL_BUTTON_RIGHT  ? 1
                     : event.button == SDL_BUTTON_MIDDLE ? 2
                                                         : -1;
  if (button < 0) return;
  // The position goes first, so the button change is reported where it happened even if no motion
  // event came before it.
  InputFeed::MoveMouse(Window::ToScreenPoint(event.x, event.y));
  InputFeed::MouseButton(button, event.state == SDL_PRESSED);
}

void OnFinger(const SDL_TouchFingerEvent& event, TouchPhase phase) {
  const bool direct = SDL_GetTouchDeviceType(event.touchId) == SDL_TOUCH_DEVICE_DIRECT;
  // SDL gives finger positions as fractions from the top left, so y is flipped: on a screen 1000
  // high, 0.25 becomes 750.
  InputFeed::Finger(event.fingerId, phase,
                    {event.x * Screen::GetWidth(), (1 - event.y) * Screen::GetHeight()},
                    direct ? TouchType::Direct : TouchType::Indirect);
}

// The mouse events that SDL makes of fingers are dropped: Input makes its own.
void OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (const KeyCode key = KeyOf(event.key.keysym.sym); key != KeyCode::None) {
        InputFeed::Key(key, event.type == SDL_KEYDOWN);
      }
      break;
    case SDL_TEXTINPUT:
      InputFeed::Text(event.text.text);
      break;
    case SDL_TEXTEDITING:
      InputFeed::Composition(event.edit.text);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      InputFeed::MoveMouse(Window::ToScreenPoint(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID) OnMouseButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      InputFeed::Wheel({event.wheel.preciseX, event.wheel.preciseY});
      break;
    case SDL_FINGERDOWN:
      OnFinger(event.tfinger, TouchPhase::Began);
      break;
    case SDL_FINGERMOTION:
      OnFinger(event.tfinger, TouchPhase::Moved);
      break;
    case SDL_FINGERUP:
      OnFinger(event.tfinger, TouchPhase::Ended);
      break;
  }
}

std::string& HeadlessClipboard() {
  static std::string text;
  return text;
}

}  // namespace

void ListenToWindow() { Window::AddEventHandler(&OnEvent); }

void Input::SetTextInputActive(bool active) {
  if (Window::IsOpen()) active ? SDL_StartTextInput() : SDL_StopTextInput();
}

std::string Input::GetClipboard() {
  if (!Window::IsOpen()) return HeadlessClipboard();
  // SDL hands over ownership of this string; the pointer frees it after the return value has been
  // copied.
  const std::unique_ptr<char, void (*)(void*)> text(SDL_GetClipboardText(), &SDL_free);
  return text.get();
}

void Input::SetClipboard(std::string_view text) {
  HeadlessClipboard() = text;
  // The stored copy supplies the terminating zero that a string_view may lack.
  if (Window::IsOpen()) SDL_SetClipboardText(HeadlessClipboard().c_str());
}

}  // namespace ostrel::engine
