/*
 * Draws each glyph as one fully opaque rectangle computed from its size alone.
 */
#include "kit/block_font.h"

#include <algorithm>

namespace ostrel::kit {

Ref<Font> BlockFont::UseAsDefault() {
  SetDefault(New<BlockFont>());
  return Default();
}

Font::GlyphPicture BlockFont::Rasterize(GlyphId id) {
  const bool hangs = id.character == '_';
  // At size 2 a Latin advance of 1 would give -1; the lower bound keeps one pixel.
  const int width = std::max(MeasureAdvance(id) - 2, 1);
  const int height = std::max(hangs ? id.size / 10 : id.size * 7 / 10, 1);
  return {{1, hangs ? 0 : height, width, height}, std::vector<uint8_t>(width * height, 255)};
}

}  // namespace ostrel::kit
