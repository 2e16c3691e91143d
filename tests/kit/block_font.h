#pragma once

#include "engine/canvas/font.h"

namespace ostrel::kit {

/// A font of solid blocks, for tests in which layout numbers matter.
///
/// At size 20 a line is 20 high with its baseline 16 down. A Latin character advances 10 and any
/// other 20; its block is 2 narrower than that, starts 1 right of the pen and stands 14 high on the
/// baseline. The block of "_" is 2 high and hangs below the baseline. Styles change nothing.
class BlockFont final : public Font {
 public:
  /// Makes one the font of the texts that are made from now on.
  static Ref<Font> UseAsDefault();

  LineMetrics GetLineMetrics(int size) override { return {size * 4 / 5, size}; }

 private:
  int MeasureAdvance(GlyphId id) override { return id.character < 0x2E80 ? id.size / 2 : id.size; }
  GlyphPicture Rasterize(GlyphId id) override;
};

}  // namespace ostrel::kit
