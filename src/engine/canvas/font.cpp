/*
 * Keeps a font's glyphs in one square texture that is filled on demand, in rows called shelves.
 * GetGlyph looks in the cache first; on a miss, Draw rasterizes the glyph, finds it room and
 * stores its coverage. When there is no room, the texture is restarted, doubled in side until it
 * reaches the largest, and from then on the drawing detail is halved or doubled instead. A restart
 * empties the glyph cache and moves on the revisions, by which holders of old texture coordinates
 * learn that these are void.
 */
#include "engine/canvas/font.h"

#include <algorithm>

#include "engine/assets/texture.h"
#include "engine/canvas/outline_font.h"
#include "engine/math/scalar.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int kFirstAtlasSide = 512;
constexpr int kLastAtlasSide = 4096;
/// Empty pixels around each glyph, so that filtering does not pick up its neighbours.
constexpr int kGap = 1;
/// Stretched further, glyphs would blur past reading.
constexpr int kLeastDetail = 32;

uint32_t allAtlasRevisions = 0;

Ref<Font>& DefaultFont() {
  static Ref<Font> font;
  return font;
}

uint64_t KeyOf(Font::GlyphId id) {
  // The character takes the upper half, the size the bits above the lowest two, and the style
  // those two: for character 65 at size 20 in Bold, the lower half is 20 * 4 + 1 = 81.
  return uint64_t{id.character} << 32 | static_cast<uint64_t>(id.size) << 2 |
         (static_cast<uint64_t>(id.style) & 3);
}

/// White all over, or filtering would darken the edges of the glyphs.
void Erase(Texture2D& atlas) {
  const std::span<Color32> pixels = atlas.EditPixels();
  std::ranges::fill(pixels, Color32{255, 255, 255, 0});
  // The corner that kSolidUV points at. FindRoom keeps the shelves below the top row, so no glyph
  // overwrites it.
  pixels.back().a = 255;
  atlas.Apply();
}

/// The place of a glyph at `size`, from that of its picture drawn at `drawnSize`.
Font::GlyphBox Enlarged(const Font::GlyphBox& box, int size, int drawnSize) {
  if (size == drawnSize) return box;
  const float scale = static_cast<float>(size) / static_cast<float>(drawnSize);
  const auto scaled = [scale](int pixels) {
    return scalar::RoundToInt(static_cast<float>(pixels) * scale);
  };
  // Edges rather than lengths, so that the neighbours of a glyph line up as its own edges do.
  const int left = scaled(box.left);
  const int top = scaled(box.top);
  // Drawn at 250 for size 400, the scale is 1.6: left 1 and width 1 give edges 2 and 3, so the
  // width stays 1, where scaling it alone would give 2.
  return {left, top, scaled(box.left + box.width) - left, top - scaled(box.top - box.height)};
}

Ref<Texture2D> NewAtlas(int side) {
  auto atlas = New<Texture2D>(side, side);
  atlas->SetName("Glyphs");
  Erase(*atlas);
  return atlas;
}

}  // namespace

const Ref<Font>& Font::Default() {
  if (!DefaultFont()) DefaultFont() = OpenSystemFont();
  return DefaultFont();
}

void Font::SetDefault(Ref<Font> font) { DefaultFont() = std::move(font); }

Ref<Font> Font::Decode(std::string file) { return OpenFontFile(std::move(file)); }

uint32_t Font::AllAtlasRevisions() { return allAtlasRevisions; }

int Font::GetAdvance(GlyphId id) {
  // Advances do not depend on the texture, so they outlive its restarts.
  const auto [entry, isNew] = advances_.try_emplace(KeyOf(id));
  if (isNew) entry->second = MeasureAdvance(id);
  return entry->second;
}

Font::Glyph Font::GetGlyph(GlyphId id) {
  // Comes before the lookup, since replacing a lost texture also clears the cached glyphs.
  GetTexture();
  if (const auto known = glyphs_.find(KeyOf(id)); known != glyphs_.end()) return known->second;
  const std::optional<Glyph> glyph = Draw(id);
  return glyph ? glyphs_[KeyOf(id)] = *glyph : Glyph{};
}

std::optional<Font::Glyph> Font::Draw(GlyphId id) {
  for (;;) {
    const int drawnSize = std::min(id.size, detailLimit_);
    const GlyphPicture picture = Rasterize({id.character, drawnSize, id.style});
    const int longestSide = std::max(picture.box.width, picture.box.height);
    // A glyph without a picture, or one too large to place, gives an empty Glyph that GetGlyph
    // caches; nullopt is not cached, so that glyph is tried again.
    if (picture.coverage.empty() || longestSide > kLastAtlasSide / 2) return Glyph{};
    if (Shelf* shelf = FindRoom(picture.box.width + kGap, picture.box.height + kGap)) {
      return Glyph{Enlarged(picture.box, id.size, drawnSize), Store(picture, *shelf)};
    }
    // Drawn again, since starting afresh may change the detail.
    if (!StartAfresh()) return std::nullopt;
  }
}

const Ref<Texture2D>& Font::GetTexture() {
  if (texture_.IsEmpty()) texture_ = NewAtlas(kFirstAtlasSide);
  if (!texture_) RestartAtlas();
  return texture_;
}

Font::Shelf* Font::FindRoom(int width, int height) {
  const int side = texture_->GetWidth();
  // Rounded up to a multiple of 4, so that glyphs of nearly the same height share a shelf: 17
  // becomes 20.
  const int shelfHeight = (height + 3) / 4 * 4;
  for (Shelf& shelf : shelves_) {
    if (shelf.height == shelfHeight && shelf.used + width <= side) return &shelf;
  }
  const int y = shelves_.empty() ? kGap : shelves_.back().y + shelves_.back().height;
  if (y + shelfHeight >= side || kGap + width > side) return nullptr;
  return &shelves_.emplace_back(Shelf{y, shelfHeight, kGap});
}

bool Font::StartAfresh() {
  if (texture_->GetWidth() == kLastAtlasSide) {
    // Full again straight after the last start: what the texts need at once does not fit.
    const bool crowded = restartFrame_ && Time::FrameCount() - *restartFrame_ <= 1;
    if (crowded && detailLimit_ == kLeastDetail) return false;
    // Under pressure the limit goes 500, 250, 125, 62, 32. A restart that comes later than the
    // frame after the last one doubles it again, up to kMaxSize.
    detailLimit_ =
        crowded ? std::max(detailLimit_ / 2, kLeastDetail) : std::min(detailLimit_ * 2, kMaxSize);
  }
  RestartAtlas();
  return true;
}

void Font::RestartAtlas() {
  if (texture_ && texture_->GetWidth() == kLastAtlasSide) {
    Erase(*texture_);
  } else {
    // The sides go 512, 1024, 2048, 4096. A texture that was lost begins again at the first.
    texture_ = NewAtlas(texture_ ? 2 * texture_->GetWidth() : kFirstAtlasSide);
  }
  glyphs_.clear();
  shelves_.clear();
  restartFrame_ = Time::FrameCount();
  ++atlasRevision_;
  ++allAtlasRevisions;
}

Vector4 Font::Store(const GlyphPicture& picture, Shelf& shelf) {
  const int width = picture.box.width;
  const int height = picture.box.height;
  const int left = shelf.used;
  const int top = shelf.y + height;
  shelf.used += width + kGap;

  const int side = texture_->GetWidth();
  const std::span<Color32> pixels = texture_->EditPixels();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Pictures run from the top down and the texture from the bottom up. A picture 14 high on a
      // shelf at y 1 has top 15, so its row 0 lands in pixel row 14 and its row 13 in pixel row 1.
      // Only alpha is written; the colour stays white.
      pixels[(top - 1 - row) * side + left + column].a = picture.coverage[row * width + column];
    }
  }
  texture_->Apply();
  return Vector4{static_cast<float>(left), static_cast<float>(shelf.y),
                 static_cast<float>(left + width), static_cast<float>(top)} /
         static_cast<float>(side);
}

void Font::Describe(TypeBuilder<Font>& type) {
  type.StaticProperty("default", &Default, &SetDefault);
}

}  // namespace ostrel::engine
