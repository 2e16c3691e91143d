#include "engine/device/screen.h"

#include <algorithm>

#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

int screenWidth = 1280;
int screenHeight = 720;
ScreenOrientation askedFor = ScreenOrientation::AutoRotation;
int sleepTimeout = Screen::SystemSetting;

bool IsPortrait(ScreenOrientation orientation) {
  return orientation <= ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

int Screen::GetWidth() { return screenWidth; }
int Screen::GetHeight() { return screenHeight; }

void Screen::SetResolution(int width, int height) {
  screenWidth = std::clamp(width, 1, 8192);
  screenHeight = std::clamp(height, 1, 8192);
}

ScreenOrientation Screen::GetOrientation() {
  const bool portrait = screenHeight > screenWidth;
  if (askedFor != ScreenOrientation::AutoRotation && IsPortrait(askedFor) == portrait) {
    return askedFor;
  }
  return portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
  CheckedIndex(static_cast<int64_t>(orientation) - 1, 5);
  askedFor = orientation;
  if (GetOrientation() != orientation && orientation != ScreenOrientation::AutoRotation) {
    std::swap(screenWidth, screenHeight);
  }
}

int Screen::GetSleepTimeout() { return sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { sleepTimeout = timeout; }

void Screen::Describe(TypeBuilder<Screen>& type) {
  type.Constant("NeverSleep", NeverSleep)
      .Constant("SystemSetting", SystemSetting)
      .StaticProperty("sleepTimeout", &GetSleepTimeout, &SetSleepTimeout)
      .StaticProperty("width", &GetWidth)
      .StaticProperty("height", &GetHeight)
      .StaticProperty("orientation", &GetOrientation, &SetOrientation)
      .StaticMethod("SetResolution", &SetResolution);
}

}  // namespace ostrel::engine
