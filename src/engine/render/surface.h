#pragma once

#include "engine/math/vectors.h"

struct SDL_Window;

namespace ostrel::engine {

/// The one window and its OpenGL ES 3 context; in a headless run, an unseen one. Internal to this
/// folder.
class Surface {
 public:
  /// Opens it on first use. A failure is an InvalidOperation error.
  static SDL_Window* Open();
  /// False again after the engine's shutdown, when the device's objects are gone with it.
  static bool IsOpen();
  static Vector2Int PixelSize();
};

}  // namespace ostrel::engine
