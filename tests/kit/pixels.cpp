/*
 * Lets tests read single pixels of a picture, count those in an area that match a colour, and see
 * colours as hex text in failure messages.
 */
#include "kit/pixels.h"

#include "base/files.h"
#include "base/number.h"
#include "engine/render/graphics.h"

namespace ostrel::engine {
// Has to be in the namespace of Color32, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(Color32 color, std::ostream* out) { *out << "#" << color.ToColor().ToHex(); }
}  // namespace ostrel::engine

namespace ostrel::kit {
namespace {

MATCHER_P2(IsNearColor, color, tolerance, "") {
  // The tolerance holds for each channel by itself, alpha included.
  const auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  return near(arg.r, color.r) && near(arg.g, color.g) && near(arg.b, color.b) &&
         near(arg.a, color.a);
}

}  // namespace

Picture Picture::OfScreen() { return Picture(Graphics::ReadScreen()); }

Color32 Picture::At(int x, int y) const {
  return texture_->Pixels()[CheckedIndex(y, Height()) * Width() + CheckedIndex(x, Width())];
}

int Picture::Count(const ::testing::Matcher<Color32>& matcher, Rect area) const {
  int count = 0;
  // The area is clipped to the picture and its far edges are exclusive: from x -2 to 3, columns 0,
  // 1 and 2 count.
  for (int y = std::max<int>(area.y, 0); y < std::min<int>(area.YMax(), Height()); ++y) {
    for (int x = std::max<int>(area.x, 0); x < std::min<int>(area.XMax(), Width()); ++x) {
      count += matcher.Matches(At(x, y));
    }
  }
  return count;
}

void Picture::Save(std::string_view file) const { files::Write(file, texture_->EncodeToPNG()); }

::testing::Matcher<Color32> IsColor(Color32 color, int tolerance) {
  return IsNearColor(color, tolerance);
}

::testing::Matcher<Color32> IsColor(std::string_view color, int tolerance) {
  return IsColor(Color32::Of(Color::TryParse(color).value()), tolerance);
}

}  // namespace ostrel::kit
