#include <cstdlib>

#include "base/text.h"
#include "engine/canvas/text_generator.h"

using namespace ostrel;

// Three bytes of settings, then the text. Whatever it is, each unit that is kept has its quad and
// its caret place, and the lines are in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::u16string text = ToUtf16({reinterpret_cast<const char*>(data) + 3, size - 3});
  const TextSettings settings{
      .font = Font::Default(),
      .alignment = static_cast<TextAnchor>(data[0] >> 4),
      .horizontalOverflow = static_cast<HorizontalWrapMode>(data[0] & 1),
      .verticalOverflow = static_cast<VerticalWrapMode>(data[0] >> 1 & 1),
      .bestFit = (data[0] & 4) != 0,
      .extents = {data[1] - 8.0f, data[2] - 8.0f},
  };
  TextGenerator generator;
  generator.Populate(text, settings);

  const size_t quads = generator.Vertices().size() / 4;
  const bool whole = settings.verticalOverflow == VerticalWrapMode::Overflow;
  if (quads > text.size() || (whole && quads != std::min(text.size(), TextGenerator::kMaxUnits))) {
    std::abort();
  }
  if (generator.Characters().size() != quads + 1) std::abort();
  int previous = -1;
  for (const TextGenerator::Line& line : generator.Lines()) {
    if (line.startCharIdx <= std::exchange(previous, line.startCharIdx)) std::abort();
    if (static_cast<size_t>(generator.CaretIndexAt({0, line.topY})) > quads) std::abort();
  }
  return 0;
}
