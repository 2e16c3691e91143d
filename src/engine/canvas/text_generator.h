#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/canvas/font.h"
#include "engine/canvas/mesh_builder.h"
#include "engine/canvas/text_anchor.h"

namespace ostrel::engine {

enum class HorizontalWrapMode { Wrap, Overflow };
OSTREL_ENUM(HorizontalWrapMode, "Stagehost", Wrap, Overflow)
/// Truncate drops the lines that do not fit, but never the first.
enum class VerticalWrapMode { Truncate, Overflow };
OSTREL_ENUM(VerticalWrapMode, "Stagehost", Truncate, Overflow)

/// Sizes are in canvas units.
struct TextSettings {
  Ref<Font> font;
  Color color = Color::White();
  float fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  /// Whether <b>, <i>, <size=N> and <color=C> are tags. One that is never closed lasts to the end,
  /// and a closing tag that closes nothing is hidden all the same.
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  /// Takes the largest size of the range at which the text fits, in place of `fontSize`.
  bool bestFit = false;
  float minSize = 10;
  float maxSize = 40;
  /// The rectangle to fill. Results are relative to its pivot.
  Vector2 extents;
  Vector2 pivot{0.5f, 0.5f};
  /// Pixels per canvas unit.
  float scaleFactor = 1;
};

/// Lays text out. Its results are in pixels, with y up, and are indexed by UTF-16 unit.
class TextGenerator {
 public:
  /// Beyond this many units a text is cut off.
  static constexpr size_t kMaxUnits = 65536;

  struct Character {
    /// Where a caret in front of it stands: at the top of its line.
    Vector2 cursorPos;
    float width = 0;
  };
  struct Line {
    int startCharIdx = 0;
    float topY = 0;
    float height = 0;
    float baselineY = 0;
  };

  /// Without a font there are no results.
  void Populate(std::u16string_view text, const TextSettings& settings);

  /// These void the results of Populate. The width is that of the text without wrapping.
  float GetPreferredWidth(std::u16string_view text, TextSettings settings);
  float GetPreferredHeight(std::u16string_view text, TextSettings settings);

  /// One quad for each unit that is not truncated: top left, top right, bottom right, bottom left.
  /// Units without a picture (tags, spaces, line breaks) have all four at the pen.
  ///
  /// For shaders that draw around a glyph, uv1 is the glyph's box in the texture (left, bottom,
  /// right, top), and the normal is the step, in canvas units, that takes the corner one pixel
  /// further out.
  std::span<const UIVertex> Vertices() const { return vertices_; }
  /// One for each quad, and one more for the place behind the last.
  std::span<const Character> Characters() const { return characters_; }
  /// At least one. A line break belongs to the line that it ends.
  std::span<const Line> Lines() const { return lines_; }
  /// In pixels; what best fit has chosen.
  int FontSizeUsed() const { return fontSize_; }

  /// The quads that have a picture.
  void AddGlyphsTo(MeshBuilder& mesh) const;

  int LineOf(int characterIndex) const;
  /// The caret place nearest to a point, as an index into Characters.
  int CaretIndexAt(Vector2 point) const;

 private:
  /// A UTF-16 unit with the style that the tags give it.
  struct Unit {
    /// 0 for what takes no room: tags, control codes, the second half of a pair.
    char32_t character = 0;
    /// From a size tag, in pixels; 0 without one.
    int tagSize = 0;
    int advance = 0;
    FontStyle style = FontStyle::Normal;
    Color32 color;
  };
  struct Row {
    size_t begin = 0;
    size_t end = 0;
    float width = 0;
    float top = 0;
    Font::LineMetrics metrics;
  };

  void Parse(std::u16string_view text, const TextSettings& settings);
  void Arrange(std::u16string_view text, const TextSettings& settings);
  int BestFitSize(const TextSettings& settings);
  void BreakRows(const TextSettings& settings, int fontSize);
  size_t RowEnd(size_t begin, float maxWidth) const;
  void AddRow(size_t begin, size_t end, const TextSettings& settings);
  Font::GlyphId IdOf(const Unit& unit) const;
  Vector2 BlockSize() const;
  void Emit(const TextSettings& settings);
  void EmitQuad(size_t index, Vector2 pen, const TextSettings& settings);

  std::vector<Unit> units_;
  std::vector<Row> rows_;
  std::vector<UIVertex> vertices_;
  std::vector<Character> characters_;
  std::vector<Line> lines_;
  int fontSize_ = 0;
};

}  // namespace ostrel::engine
