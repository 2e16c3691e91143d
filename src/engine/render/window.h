#pragma once

#include "engine/math/vectors.h"

union SDL_Event;

namespace ostrel::engine {

/// The game's window, which a headless run does not have. It takes the size of the Screen, and
/// gives the Screen its own when the user resizes it.
class Window {
 public:
  /// For Engine::Start. Opens the window unless the run is headless, and adds the drawing to the
  /// frame: Frame::RunImmediateMode, with or without a window, and then the picture. Without a
  /// display it is an InvalidOperation error.
  static void Start();
  static bool IsOpen();

  /// Gets every event, in the Devices phase. The window itself turns focus, minimising and closing
  /// into the Application's focus, pause and quit. Adding a handler twice changes nothing.
  static void AddEventHandler(void (*handler)(const SDL_Event& event));

  /// A point of an event, counted from the window's top left, as a point of the Screen.
  static Vector2 ToScreenPoint(float x, float y);
};

}  // namespace ostrel::engine
