/*
 * Loads scalable fonts through FreeType and turns their glyphs into advances and coverage
 * pictures. A font opened from a file uses its own face and falls back to a system face, found
 * through Fontconfig, for characters it lacks; the default font has no face of its own and uses
 * the system one throughout. Measuring and rasterizing both go through Load, which sets the size
 * of a shared face and fills its single glyph slot, so a slot must be used up before the next
 * load.
 */
#include "engine/canvas/outline_font.h"

#include <fontconfig/fontconfig.h>
#include <freetype/freetype.h>
#include <freetype/ftoutln.h>

#include <algorithm>
#include <memory>

#include "engine/scene/console.h"

namespace ostrel::engine {
namespace {

using Face = std::unique_ptr<FT_FaceRec, decltype([](FT_Face face) { FT_Done_Face(face); })>;

/// Never closed: a face may be freed by any static.
FT_Library Library() {
  // Opened once. If the start fails, the exception leaves the static uninitialized and the next
  // call tries again.
  static const FT_Library library = [] {
    FT_Library opened = nullptr;
    if (FT_Init_FreeType(&opened) != 0) Throw(ErrorKind::Application, "FreeType cannot start");
    return opened;
  }();
  return library;
}

/// The best sans-serif face that has Chinese, or else the best one.
FT_Face FindSystemFace() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  // The charset lists hexadecimal code points, a Latin letter and a Chinese character.
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:charset=41 4e2d"));
  // Both substitutions have to precede the match, which expects a completed pattern.
  FcConfigSubstitute(config, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result;
  FT_Face face = nullptr;
  if (FcPattern* match = FcFontMatch(config, wanted, &result)) {
    FcChar8* path = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The path belongs to the match, so the face is opened before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      FT_New_Face(Library(), reinterpret_cast<const char*>(path), index, &face);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(wanted);
  FcConfigDestroy(config);
  FcFini();
  if (!face) Console::LogError("This machine has no font, so text without its own is not drawn");
  return face;
}

FT_Face SystemFace() {
  // Searches once and keeps a null result too, so the error is logged a single time.
  static const FT_Face face = FindSystemFace();
  return face;
}

bool SetSize(FT_Face face, int size) {
  if (!face) return false;
  // Skips the call when the face already has this size. A width of 0 tells FreeType to use the
  // height for both.
  return face->size->metrics.y_ppem == size ||
         FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
}

// Adding half a pixel before the shift rounds to the nearest: 96 gives 2 and 95 gives 1.
int RoundToPixels(FT_Pos sixtyFourths) { return static_cast<int>((sixtyFourths + 32) >> 6); }

/// How much wider a bold glyph is, in 64ths of a pixel.
FT_Pos BoldStrength(Font::GlyphId id) {
  const bool bold = id.style == FontStyle::Bold || id.style == FontStyle::BoldAndItalic;
  // Size 28 gives 64, a whole pixel. Size 10 would give 22 and is raised to 32, half a pixel.
  return bold ? std::max(id.size * 64 / 28, 32) : 0;
}

class OutlineFont final : public Font {
 public:
  OutlineFont() = default;
  explicit OutlineFont(std::string file) : file_(std::move(file)) {
    FT_Face face = nullptr;
    FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(file_.data()),
                       static_cast<FT_Long>(file_.size()), 0, &face);
    // Owned before the check, so a face that is not scalable is freed when the constructor throws.
    face_.reset(face);
    if (!face || !FT_IS_SCALABLE(face)) Throw(ErrorKind::InvalidData, "not a scalable font");
  }

  LineMetrics GetLineMetrics(int size) override {
    const FT_Face face = face_ ? face_.get() : SystemFace();
    if (!face || face->units_per_EM == 0) return {size, size};
    const auto pixels = [&](int units) {
      // Scales design units directly, without setting a size on the face. An ascender of 1900 at
      // 2048 units per em and size 16 gives 950 64ths, which rounds to 15 pixels.
      return RoundToPixels(FT_Pos{units} * size * 64 / face->units_per_EM);
    };
    return {pixels(face->ascender), std::max(pixels(face->height), 1)};
  }

 private:
  int MeasureAdvance(GlyphId id) override {
    const FT_GlyphSlot slot = Load(id);
    // The outline is not emboldened here, so the extra width is added by hand to match Rasterize.
    return slot ? RoundToPixels(slot->advance.x + BoldStrength(id)) : 0;
  }

  GlyphPicture Rasterize(GlyphId id) override {
    const FT_GlyphSlot slot = Load(id);
    if (!slot) return {};
    if (const FT_Pos strength = BoldStrength(id)) {
      FT_Outline_EmboldenXY(&slot->outline, strength, strength / 2);
    }
    if (id.style == FontStyle::Italic || id.style == FontStyle::BoldAndItalic) {
      // The entries are 16.16 fixed point: 0x3600 is about 0.21, so a point 100 above the baseline
      // moves 21 to the right.
      const FT_Matrix slant{0x10000, 0x3600, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &slant);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return {};

    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphPicture picture;
    picture.box = {slot->bitmap_left, slot->bitmap_top, static_cast<int>(bitmap.width),
                   static_cast<int>(bitmap.rows)};
    for (int row = 0; row < picture.box.height; ++row) {
      // Rows may be padded, so each is found by the pitch and only its width is copied.
      const uint8_t* start = bitmap.buffer + row * bitmap.pitch;
      picture.coverage.insert(picture.coverage.end(), start, start + bitmap.width);
    }
    return picture;
  }

  FT_Face FaceFor(char32_t character) const {
    if (face_ && FT_Get_Char_Index(face_.get(), character) != 0) return face_.get();
    return SystemFace();
  }

  /// Light hinting sharpens the horizontal strokes and keeps the shapes.
  FT_GlyphSlot Load(GlyphId id) const {
    const FT_Face face = FaceFor(id.character);
    if (!SetSize(face, id.size)) return nullptr;
    if (FT_Load_Char(face, id.character, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) {
      return nullptr;
    }
    // Emboldening and slanting work on outlines, so other glyph formats are refused.
    return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE ? face->glyph : nullptr;
  }

  // FreeType reads from this buffer without copying it, so it is declared before the face and
  // destroyed after it.
  std::string file_;
  Face face_;
};

}  // namespace

Ref<Font> OpenSystemFont() {
  Ref<Font> font = New<OutlineFont>();
  font->SetName("Default");
  return font;
}

Ref<Font> OpenFontFile(std::string file) { return New<OutlineFont>(std::move(file)); }

}  // namespace ostrel::engine
