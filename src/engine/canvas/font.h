#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

class Texture2D;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
OSTREL_ENUM(FontStyle, "Stagehost", Normal, Bold, Italic, BoldAndItalic)

/// Glyphs at any size, drawn on demand into one texture: white, with the coverage as alpha. Every
/// measure is in whole pixels. ".ttf", ".otf" and ".ttc" files are imported as fonts.
///
/// When the glyphs that the texts need at once do not fit into the largest texture, large glyphs
/// are drawn smaller and stretched over their place, so that the texture is not started afresh in
/// every frame. The detail comes back step by step as the texture fills more slowly.
class Font : public StageObject {
  OSTREL_CLASS(Font, StageObject, "Stagehost")

 public:
  static constexpr int kMaxSize = 500;
  /// The texture is opaque here, so that bars and boxes can be drawn in one call with the glyphs.
  static constexpr Vector2 kSolidUV{1, 1};

  struct GlyphId {
    char32_t character = 0;
    /// From 1 to kMaxSize.
    int size = 0;
    FontStyle style = FontStyle::Normal;
  };
  struct LineMetrics {
    int ascent = 0;
    int height = 0;
  };
  /// From the pen, on the baseline, to the upper left corner of the picture; then its size.
  struct GlyphBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  struct Glyph {
    GlyphBox box;
    /// Left, bottom, right, top.
    Vector4 uv;
  };

  /// The machine's sans-serif font, with Chinese; it also serves for what other fonts lack.
  static const Ref<Font>& Default();
  /// For the texts that are made from now on.
  static void SetDefault(Ref<Font> font);
  /// Anything but a scalable font is an InvalidData error.
  static Ref<Font> Decode(std::string file);

  virtual LineMetrics GetLineMetrics(int size) = 0;
  int GetAdvance(GlyphId id);
  /// Puts it into the texture. That may move on the AtlasRevision. A glyph that finds no room while
  /// the texture may not start afresh has no picture, and is asked for again next time.
  Glyph GetGlyph(GlyphId id);

  const Ref<Texture2D>& GetTexture();
  /// When the texture is full it starts afresh, larger while it can be. The texture coordinates of
  /// an earlier revision are void.
  uint32_t AtlasRevision() const { return atlasRevision_; }
  /// The largest size at which glyphs are drawn now; larger ones are stretched.
  int DetailLimit() const { return detailLimit_; }
  /// The sum of the revisions of all fonts.
  static uint32_t AllAtlasRevisions();

 protected:
  struct GlyphPicture {
    GlyphBox box;
    /// Row by row, from the top.
    std::vector<uint8_t> coverage;
  };

  virtual int MeasureAdvance(GlyphId id) = 0;
  virtual GlyphPicture Rasterize(GlyphId id) = 0;

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int used = 0;
  };

  std::optional<Glyph> Draw(GlyphId id);
  Shelf* FindRoom(int width, int height);
  bool StartAfresh();
  void RestartAtlas();
  Vector4 Store(const GlyphPicture& picture, Shelf& shelf);

  std::unordered_map<uint64_t, int> advances_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<Shelf> shelves_;
  Ref<Texture2D> texture_;
  uint32_t atlasRevision_ = 0;
  int detailLimit_ = kMaxSize;
  /// The frame in which the texture last started afresh.
  std::optional<int> restartFrame_;
};

}  // namespace ostrel::engine
