/*
 * Lays text out in rows and makes a quad for each UTF-16 unit, relative to the rectangle's pivot.
 * Arrange comes first: Parse turns tags into a style per unit, BreakRows measures the units and
 * splits them into rows, and rows that do not fit are dropped. Populate then lets Emit turn the
 * rows into vertices, characters and lines, while the measuring calls stop after Arrange and read
 * BlockSize. Hidden units keep their place in units_, so an index means the same in the text and
 * in the results.
 */
#include "engine/canvas/text_generator.h"

#include <algorithm>
#include <limits>

#include "base/number.h"
#include "base/text.h"
#include "engine/math/scalar.h"

namespace ostrel::engine {
namespace {

// Counts both brackets. When no closing one turns up within it, the opening one is shown as plain
// text.
constexpr size_t kMaxTagLength = 32;
constexpr int kTabSpaces = 4;
/// A rectangle that was sized to its text must hold it after any rounding, in pixels.
constexpr float kSlack = 0.05f;
/// Enough for the font's texture to grow from its first size to its last.
constexpr int kMaxEmitAttempts = 4;

// From canvas units to whole pixels: 14 at a scale of 1.5 gives 21.
int PixelSize(float size, const TextSettings& settings) {
  return std::clamp(scalar::RoundToInt(size * settings.scaleFactor), 1, Font::kMaxSize);
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Control codes, zero-width and direction marks, variation selectors and the byte order mark. Line
// breaks and tabs are spared, since the layout acts on them.
bool IsInvisible(char32_t c) {
  return (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c < 0xA0) ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

/// Scripts that are written without spaces, so that a line may end at any character.
bool IsIdeographic(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFFEF) || c >= 0x1F000;
}

// After a space any character may start a row. Otherwise one side must be ideographic, or the
// first a hyphen, and then the two lists can still forbid it: a closing mark may not start a row,
// nor an opening bracket end one.
bool CanBreakBetween(char32_t before, char32_t after) {
  static constexpr std::u32string_view kNeverFirst =
      U"!%),.:;?]}’”…、。〉》」』】〕！％），．：；？］｝～";
  static constexpr std::u32string_view kNeverLast = U"([{‘“〈《「『【〔（［｛";
  if (IsSpace(before)) return true;
  if (before != '-' && !IsIdeographic(before) && !IsIdeographic(after)) return false;
  return kNeverFirst.find(after) == kNeverFirst.npos && kNeverLast.find(before) == kNeverLast.npos;
}

/// The style that the tags so far add up to.
class TagState {
 public:
  explicit TagState(const TextSettings& settings)
      : settings_(settings), baseColor_(Color32::Of(settings.color)) {}

  /// Applies the tag that the text starts with and returns its length; 0 when it is no tag.
  size_t Consume(std::u16string_view text) {
    // For a bold tag, end is 2, the name is the one character between the brackets, and 3 is
    // returned. Names are lowered first, so capitals work too.
    const size_t end = text.substr(0, kMaxTagLength).find(u'>');
    return end != text.npos && Apply(ToLower(ToUtf8(text.substr(1, end - 1)))) ? end + 1 : 0;
  }

  // Bit 1 is bold and bit 2 italic. Tags add to the style of the settings, so a closing tag cannot
  // take away boldness that the whole text has.
  FontStyle Style() const {
    return static_cast<FontStyle>((static_cast<int>(settings_.fontStyle) & 3) | (bold_ ? 1 : 0) |
                                  (italic_ ? 2 : 0));
  }
  int Size() const { return sizes_.empty() ? 0 : sizes_.back(); }
  Color32 TextColor() const { return colors_.empty() ? baseColor_ : colors_.back(); }

 private:
  bool Apply(std::string_view tag) {
    if (tag == "b" || tag == "i") {
      ++(tag == "b" ? bold_ : italic_);
    } else if (tag == "/b" || tag == "/i") {
      int& depth = tag == "/b" ? bold_ : italic_;
      // Depths are counted so that an inner closing tag leaves the outer one in force. Stopping at
      // 0 keeps a stray closing tag from cancelling the next opening one.
      depth = std::max(depth - 1, 0);
    } else if (tag == "/size") {
      if (!sizes_.empty()) sizes_.pop_back();
    } else if (tag == "/color") {
      if (!colors_.empty()) colors_.pop_back();
    } else if (tag.starts_with("size=")) {
      const auto size = TryParse<float>(Trim(tag.substr(5), "\"'"));
      if (!size) return false;
      // Fixed in pixels here, so best fit does not resize tagged text.
      sizes_.push_back(PixelSize(*size, settings_));
    } else if (tag.starts_with("color=")) {
      const auto color = Color::TryParse(Trim(tag.substr(6), "\"'"));
      if (!color) return false;
      // A coloured word fades with its label.
      colors_.push_back(Color32::Of(color->WithAlpha(color->a * settings_.color.a)));
    } else {
      return false;
    }
    return true;
  }

  // The settings must outlive this object; Parse keeps it for one call.
  const TextSettings& settings_;
  const Color32 baseColor_;
  int bold_ = 0;
  int italic_ = 0;
  std::vector<int> sizes_;
  std::vector<Color32> colors_;
};

/// The character that the text starts with. Half a pair is U+FFFD.
char32_t FirstCharacter(std::u16string_view text) {
  const char32_t first = text[0];
  if (first < 0xD800 || first > 0xDFFF) return first;
  if (first > 0xDBFF || text.size() < 2 || text[1] < 0xDC00 || text[1] > 0xDFFF) return 0xFFFD;
  // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  return 0x10000 + ((first - 0xD800) << 10) + (text[1] - 0xDC00);
}

// For measuring. With best fit the size asked for is that of the text at its largest, so a range
// of 10 to 40 is measured at 40.
void LiftLimits(TextSettings& settings) {
  settings.verticalOverflow = VerticalWrapMode::Overflow;
  if (settings.bestFit) settings.fontSize = settings.maxSize;
  settings.bestFit = false;
}

}  // namespace

void TextGenerator::Populate(std::u16string_view text, const TextSettings& settings) {
  Arrange(text, settings);
  if (!settings.font) return;
  // Fetching a glyph can make the font's texture start afresh, which voids the places of glyphs
  // fetched earlier in the pass. The quads are made again until a whole pass leaves the revision
  // alone.
  for (int attempt = 0; attempt < kMaxEmitAttempts; ++attempt) {
    const uint32_t revision = settings.font->AtlasRevision();
    Emit(settings);
    if (revision == settings.font->AtlasRevision()) break;
  }
}

float TextGenerator::GetPreferredWidth(std::u16string_view text, TextSettings settings) {
  LiftLimits(settings);
  settings.horizontalOverflow = HorizontalWrapMode::Overflow;
  Arrange(text, settings);
  return BlockSize().x;
}

float TextGenerator::GetPreferredHeight(std::u16string_view text, TextSettings settings) {
  LiftLimits(settings);
  Arrange(text, settings);
  return BlockSize().y;
}

void TextGenerator::AddGlyphsTo(MeshBuilder& mesh) const {
  for (size_t first = 0; first < vertices_.size(); first += 4) {
    const auto quad = Vertices().subspan(first).first<4>();
    if (quad[0].position.x != quad[1].position.x) mesh.AddQuad(quad);
  }
}

int TextGenerator::LineOf(int characterIndex) const {
  const auto next = std::ranges::upper_bound(lines_, characterIndex, {}, &Line::startCharIdx);
  return std::max(static_cast<int>(next - lines_.begin()) - 1, 0);
}

int TextGenerator::CaretIndexAt(Vector2 point) const {
  if (lines_.empty()) return 0;
  size_t line = 0;
  while (line + 1 < lines_.size() && point.y < lines_[line + 1].topY) ++line;
  // The loop below stops in front of a line's last unit, so the caret stays before a line break
  // and not on the next line. On the last line the extra entry in characters_ lets it get behind
  // the text.
  const int end = line + 1 < lines_.size() ? lines_[line + 1].startCharIdx
                                           : static_cast<int>(characters_.size());
  int index = lines_[line].startCharIdx;
  while (index + 1 < end &&
         point.x > characters_[index].cursorPos.x + characters_[index].width / 2) {
    ++index;
  }
  // The second half of a pair is no place for a caret.
  if (index > 0 && units_[index - 1].character > 0xFFFF) --index;
  return index;
}

void TextGenerator::Parse(std::u16string_view text, const TextSettings& settings) {
  units_.assign(text.size(), {});
  TagState tags(settings);
  size_t hiddenUntil = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i >= hiddenUntil && settings.richText && text[i] == u'<') {
      // When there is no tag, Consume returns 0 and hiddenUntil stays at i, so the bracket itself
      // is shown.
      hiddenUntil = i + tags.Consume(text.substr(i));
    }
    char32_t character = i < hiddenUntil ? 0 : FirstCharacter(text.substr(i));
    if (character > 0xFFFF) hiddenUntil = i + 2;
    if (IsInvisible(character)) character = 0;
    units_[i] = {character, tags.Size(), 0, tags.Style(), tags.TextColor()};
  }
}

void TextGenerator::Arrange(std::u16string_view text, const TextSettings& settings) {
  rows_.clear();
  vertices_.clear();
  characters_.clear();
  lines_.clear();
  if (!settings.font) return;

  Parse(text.substr(0, kMaxUnits), settings);
  // Needed after best fit too: its last trial may have left the rows of a size that did not fit.
  BreakRows(settings,
            settings.bestFit ? BestFitSize(settings) : PixelSize(settings.fontSize, settings));
  if (settings.verticalOverflow != VerticalWrapMode::Truncate) return;
  const float room = settings.extents.y * settings.scaleFactor + kSlack;
  // Tops are counted downwards from the block's top. With room for 50 and rows of 20 at 0, 20 and
  // 40, the third ends at 60 and goes.
  while (rows_.size() > 1 && rows_.back().top + rows_.back().metrics.height > room) {
    rows_.pop_back();
  }
}

int TextGenerator::BestFitSize(const TextSettings& settings) {
  const Vector2 room = settings.extents * settings.scaleFactor;
  int high = PixelSize(settings.maxSize, settings);
  int low = std::min(PixelSize(settings.minSize, settings), high);
  while (low < high) {
    // Rounded up so that it lies above low; between 10 and 11, rounding down would try 10 for
    // ever. The smallest size is returned untested, even when the text overflows at it.
    const int middle = (low + high + 1) / 2;
    BreakRows(settings, middle);
    const Vector2 size = BlockSize();
    if (size.x <= room.x + kSlack && size.y <= room.y + kSlack) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

void TextGenerator::BreakRows(const TextSettings& settings, int fontSize) {
  fontSize_ = fontSize;
  Font& font = *settings.font;
  for (Unit& unit : units_) {
    if (unit.character == 0 || unit.character == '\n') continue;
    unit.advance = font.GetAdvance(IdOf(unit)) * (unit.character == '\t' ? kTabSpaces : 1);
  }

  const float maxWidth = settings.horizontalOverflow == HorizontalWrapMode::Wrap
                             ? settings.extents.x * settings.scaleFactor + kSlack
                             : std::numeric_limits<float>::infinity();
  rows_.clear();
  for (size_t begin = 0; begin < units_.size(); begin = rows_.back().end) {
    AddRow(begin, RowEnd(begin, maxWidth), settings);
  }
  // An empty text, or one that ends in a line break, gets an empty last row. It gives the caret a
  // line, and Emit relies on there being a row.
  if (units_.empty() || units_.back().character == '\n') {
    AddRow(units_.size(), units_.size(), settings);
  }
}

size_t TextGenerator::RowEnd(size_t begin, float maxWidth) const {
  float width = 0;
  size_t lastBreak = begin;
  char32_t previous = 0;
  for (size_t i = begin; i < units_.size(); ++i) {
    const char32_t character = units_[i].character;
    if (character == '\n') return i + 1;
    if (character == 0) continue;
    width += static_cast<float>(units_[i].advance);
    // Spaces may hang over the edge, and every row takes at least one character.
    if (previous != 0 && !IsSpace(character)) {
      // Noted before the width is tested, so that the overflowing character can itself start the
      // next row. In "ab cd", at 10 a character and room for 35, the c brings the width to 40 and
      // the row ends at 3. A word with no break is cut where it overflows.
      if (CanBreakBetween(previous, character)) lastBreak = i;
      if (width > maxWidth) return lastBreak > begin ? lastBreak : i;
    }
    previous = character;
  }
  return units_.size();
}

void TextGenerator::AddRow(size_t begin, size_t end, const TextSettings& settings) {
  // Spaces at the end of a wrapped row hang over the edge and must not shift its alignment: "ab "
  // counts as 20 wide, not 30.
  const bool wraps = end < units_.size() && units_[end - 1].character != '\n';
  float width = 0;
  float inkWidth = 0;
  int size = 0;
  for (const Unit& unit : std::span(units_).subspan(begin, end - begin)) {
    if (unit.character == 0) continue;
    width += static_cast<float>(unit.advance);
    if (!IsSpace(unit.character)) inkWidth = width;
    // The largest size in a row sets its height; a row without characters takes the font size.
    size = std::max(size, IdOf(unit).size);
  }
  const float top =
      rows_.empty() ? 0 : rows_.back().top + rows_.back().metrics.height * settings.lineSpacing;
  rows_.push_back({begin, end, wraps ? inkWidth : width, top,
                   settings.font->GetLineMetrics(size > 0 ? size : fontSize_)});
}

Font::GlyphId TextGenerator::IdOf(const Unit& unit) const {
  return {unit.character == '\t' ? U' ' : unit.character,
          unit.tagSize > 0 ? unit.tagSize : fontSize_, unit.style};
}

Vector2 TextGenerator::BlockSize() const {
  Vector2 size;
  for (const Row& row : rows_) size = Vector2::Max(size, {row.width, row.top + row.metrics.height});
  return size;
}

void TextGenerator::Emit(const TextSettings& settings) {
  vertices_.resize(4 * rows_.back().end);
  characters_.clear();
  lines_.clear();

  const Vector2 room = settings.extents * settings.scaleFactor;
  const Vector2 shares = AnchorShares(settings.alignment);
  // For room of 100, a block of 40, a pivot of 0.5 and middle alignment: 50 - 60 * 0.5 = 20, so
  // the text runs from 20 down to -20.
  const float blockTop = room.y * (1 - settings.pivot.y) - (room.y - BlockSize().y) * shares.y;
  Vector2 pen;
  for (const Row& row : rows_) {
    // Whole pixels, or the glyphs would blur.
    const float top = std::floor(blockTop - row.top + 0.5f);
    pen = {std::floor((room.x - row.width) * shares.x - room.x * settings.pivot.x + 0.5f),
           top - row.metrics.ascent};
    lines_.push_back(
        {static_cast<int>(row.begin), top, static_cast<float>(row.metrics.height), pen.y});
    for (size_t i = row.begin; i < row.end; ++i) {
      const float advance = static_cast<float>(units_[i].advance);
      characters_.push_back({{pen.x, top}, advance});
      EmitQuad(i, pen, settings);
      pen.x += advance;
    }
  }
  characters_.push_back({{pen.x, lines_.back().topY}, 0});
}

void TextGenerator::EmitQuad(size_t index, Vector2 pen, const TextSettings& settings) {
  const Unit& unit = units_[index];
  const bool hasPicture = unit.character > ' ' && !IsSpace(unit.character);
  const auto [box, uv] = hasPicture ? settings.font->GetGlyph(IdOf(unit)) : Font::Glyph{};
  // Without a box the step is 0 as well, and all four corners fall on the pen, which is how
  // AddGlyphsTo knows what to skip.
  const float step = box.width > 0 ? 1 / settings.scaleFactor : 0;
  for (size_t corner = 0; corner < 4; ++corner) {
    const bool right = corner == 1 || corner == 2;
    const bool bottom = corner >= 2;
    UIVertex& vertex = vertices_[4 * index + corner];
    vertex.position = {pen.x + box.left + (right ? box.width : 0),
                       pen.y + box.top - (bottom ? box.height : 0), 0};
    vertex.normal = {right ? step : -step, bottom ? -step : step, 0};
    vertex.color = unit.color;
    vertex.uv0 = {right ? uv.z : uv.x, bottom ? uv.y : uv.w, 0, 0};
    vertex.uv1 = uv;
  }
}

}  // namespace ostrel::engine
