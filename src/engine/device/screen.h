#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  AutoRotation,
};
OSTREL_ENUM(ScreenOrientation, "Stagehost", Portrait, PortraitUpsideDown, LandscapeLeft,
            LandscapeRight, AutoRotation)

/// The surface that the game draws on, in pixels from its lower left corner. The window follows
/// these values, and reports to them.
class Screen {
  OSTREL_STATIC_CLASS(Screen, "Stagehost")

 public:
  static int GetWidth();
  static int GetHeight();
  /// Each side is clamped to 1..8192.
  static void SetResolution(int width, int height);

  /// Never AutoRotation: that leaves it to the shape of the screen.
  static ScreenOrientation GetOrientation();
  /// Swaps the sides where the orientation calls for it.
  static void SetOrientation(ScreenOrientation orientation);

  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  /// Seconds without input before the display may dim, or one of the two above. The window keeps
  /// the display awake only for NeverSleep, and otherwise leaves it to the system.
  static int GetSleepTimeout();
  static void SetSleepTimeout(int timeout);
};

}  // namespace ostrel::engine
