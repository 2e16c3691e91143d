#pragma once

#include <array>

#include "engine/scene/behaviour.h"

namespace ostrel::devtools {

/// Three buttons on the left of the screen that switch the quality level: high, middle, low.
class PerformDebugTool final : public Behaviour {
  OSTREL_CLASS(PerformDebugTool, Behaviour, "")

 public:
  struct Button {
    const char* caption;
    int y;
    int level;
  };
  /// For a screen of that height. The third sits one pixel above the middle, as it always has.
  static std::array<Button, 3> Layout(int screenHeight);

 protected:
  void OnGUI() override;
};

}  // namespace ostrel::devtools
