#pragma once

#include <gmock/gmock.h>

#include <string_view>

#include "engine/assets/texture.h"

namespace ostrel::kit {

/// Pixels to assert on, counted from the bottom left.
///
///     EXPECT_THAT(Picture::OfScreen().At(10, 20), IsColor("#FF0000"));
class Picture {
 public:
  explicit Picture(Ref<Texture2D> texture) : texture_(std::move(texture)) {}
  /// Draws the screen as it is now.
  static Picture OfScreen();

  int Width() const { return texture_->GetWidth(); }
  int Height() const { return texture_->GetHeight(); }
  Color32 At(int x, int y) const;
  /// How many pixels match, in the whole picture or in an area of it.
  int Count(const ::testing::Matcher<Color32>& matcher, Rect area = {0, 0, 1e5f, 1e5f}) const;

  /// As a PNG, to be looked at.
  void Save(std::string_view file) const;

 private:
  Ref<Texture2D> texture_;
};

/// Each of the four channels is within `tolerance` of the colour's.
::testing::Matcher<Color32> IsColor(Color32 color, int tolerance = 3);
/// "#RRGGBB", "#RRGGBBAA" or a name.
::testing::Matcher<Color32> IsColor(std::string_view color, int tolerance = 3);

}  // namespace ostrel::kit

namespace ostrel::engine {
void PrintTo(Color32 color, std::ostream* out);
}
