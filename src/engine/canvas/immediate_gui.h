#pragma once

#include <string_view>

#include "engine/math/color.h"

namespace ostrel::engine {

struct GUIStyle {
  OSTREL_STRUCT(GUIStyle, "Stagehost")

  int fontSize = 16;
  Color textColor = Color::White();
};

/// Labels and buttons for debug overlays, to be called from OnGUI; they lie over everything else.
/// Rectangles are in pixels from the UPPER left corner of the screen.
class GUI {
  OSTREL_STATIC_CLASS(GUI, "Stagehost")

 public:
  static void Label(Rect rect, std::string_view text, GUIStyle style = {});
  /// True in the frame in which the left button, pressed on it, is let go on it.
  static bool Button(Rect rect, std::string_view caption);
};

}  // namespace ostrel::engine
