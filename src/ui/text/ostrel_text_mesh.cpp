/*
 * Builds a text widget's mesh from the generator's quads, four vertices to a character.
 * OnPopulateMesh lays the text out, then AddGlyphs copies each quad into tempVerts, restyles it
 * there and records its final corners in mListVertsPos. BuildBoxes turns those corners into boxes,
 * one for each line that a link or struck-through span covers, and AddBars draws along the boxes,
 * so the order of these steps matters. Spacing and boxes share one line tracker, which moves only
 * forward and is reset before each pass.
 */
#include <algorithm>
#include <bit>
#include <climits>

#include "ui/text/ostrel_text.h"

namespace ostrel::ui {
namespace {

using Quad = std::span<const UIVertex, 4>;

// Compares the two top corners. A quad without width shows nothing, so it takes no letter spacing
// and is not counted as a visible glyph.
bool IsDegenerate(std::span<const UIVertex> quad) { return quad[0].position == quad[1].position; }

// A channel of 254 matches 255, but 253 does not, and one such channel is enough to fail.
bool IsWithinOne(Color32 a, Color32 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                   std::abs(a.a - b.a)}) <= 1;
}

/// The box around the points that it is given.
struct Bounds {
  // Starts at a real point; starting at zero would stretch the box to the origin.
  explicit Bounds(Vector2 point) : min(point), max(point) {}

  void Include(Vector2 point) {
    min = {std::min(min.x, point.x), std::min(min.y, point.y)};
    max = {std::max(max.x, point.x), std::max(max.y, point.y)};
  }
  Vector2 Center() const { return (min + max) / 2; }
  // Drops a box without width or height, such as that of a span whose quads have all collapsed to
  // a point.
  void CloseInto(std::vector<Rect>& boxes) const {
    if (max.x > min.x && max.y > min.y) boxes.push_back(Rect::MinMax(min, max));
  }

  Vector2 min;
  Vector2 max;
};

Vector2 UvOf(const UIVertex& vertex) { return {vertex.uv0.x, vertex.uv0.y}; }

/// A texture coordinate as the fraction of a number whose whole part carries something else.
float Pack(float coordinate, float whole) { return (coordinate + 2) / 4 + whole; }

// The 16 bits of the half float as a whole number, which a float holds exactly: 0.5 becomes 14336.
float HalfBits(float value) { return std::bit_cast<uint16_t>(static_cast<_Float16>(value)); }

/// Draws bars with the font's "_".
class BarPainter {
 public:
  // Keeps a view of the glyph, not a copy, so the generator that owns the vertices must outlive
  // the painter.
  BarPainter(MeshBuilder& mesh, Quad underscore) : mesh_(mesh), glyph_(underscore) {}

  float Thickness() const { return glyph_[0].position.y - glyph_[3].position.y; }

  void AddBacking(Rect bar, float margin, Color32 color) {
    // Corners 1 and 3 are diagonal, so this is the glyph's middle. All four corners sample that
    // one point, which fills the backing evenly.
    const Vector2 center = (UvOf(glyph_[1]) + UvOf(glyph_[3])) / 2;
    const Vector2 grow{margin, margin};
    Add(Rect::MinMax(bar.Min() - grow, bar.Max() + grow), color, {center, center, center, center});
  }

  /// From the middle of the glyph, whose ends are soft.
  void AddBar(Rect bar, Color32 color) {
    // Goes from corner to corner, so a glyph that lies turned in the font texture works too. With
    // u from 0.1 to 0.3, the bar samples 0.18 to 0.24.
    const auto across = [&](size_t left, size_t right, float t) {
      return Vector2::LerpUnclamped(UvOf(glyph_[left]), UvOf(glyph_[right]), t);
    };
    Add(bar, color,
        {across(0, 1, 0.4f), across(0, 1, 0.7f), across(3, 2, 0.7f), across(3, 2, 0.4f)});
  }

 private:
  void Add(Rect rect, Color32 color, std::array<Vector2, 4> uvs) {
    // In the order of the glyph's own vertices: top left, top right, bottom right, bottom left.
    const Vector2 corners[] = {
        {rect.x, rect.YMax()}, rect.Max(), {rect.XMax(), rect.y}, rect.Min()};
    std::array<UIVertex, 4> quad;
    for (size_t i = 0; i < 4; ++i) {
      quad[i] = glyph_[i];
      quad[i].position = Vector3::Of(corners[i]);
      quad[i].color = color;
      quad[i].uv0 = {uvs[i].x, uvs[i].y, 0, 0};
    }
    mesh_.AddQuad(quad);
  }

  MeshBuilder& mesh_;
  Quad glyph_;
};

}  // namespace

void OstrelText::OnPopulateMesh(MeshBuilder& mesh) {
  if (!GetFont()) return;
  Generate(GetOutputText(true));
  mListVertsPos.clear();
  ResetLines();
  // Makes the first visible glyph count its line, as AdvanceLineTo reports no change while still
  // on the first one.
  mLineNum = -1;
  if (mBOutLine) mDelLineOffset = scaling * static_cast<float>(GetLineWidthAndHeight()) * 10;
  OnPopulateMeshInit();
  mTempColor = Color32::Of(GetColor());
  AddGlyphs(mesh);
  OnPopulateMeshEnd();

  BuildBoxes(mHyperlinksInfos);
  BuildBoxes(mStrikethroughInfos);
  if (!mHyperlinksInfos.empty() || !mStrikethroughInfos.empty()) AddBars(mesh);
}

void OstrelText::AddGlyphs(MeshBuilder& mesh) {
  const std::span<const UIVertex> vertices = GetTextGenerator().Vertices();
  const float unitsPerPixel = 1 / GetPixelsPerUnit();
  const Vector2 start = vertices.empty() ? Vector2{} : vertices[0].position.XY() * unitsPerPixel;
  // One shift for the whole text, taken from its first vertex, so the distances between glyphs
  // stay as they were laid out.
  const Vector3 rounding = Vector3::Of(PixelAdjustPoint(start) - start);
  // A shift too small to tell from none is not made.
  const bool rounds = rounding != Vector3{};
  const int outlineWidth = GetLineWidthAndHeight();

  for (int first = 0; first < std::ssize(vertices); first += 4) {
    std::copy_n(vertices.begin() + first, 4, tempVerts.begin());
    for (UIVertex& vertex : tempVerts) {
      vertex.position *= unitsPerPixel;
      if (rounds) vertex.position += rounding;
    }
    if (mBGradient) ApplyGradient();
    if (mTextSpacing != 0) ApplySpacing(first);
    if (mBOutLine) PackOutline(outlineWidth);
    // A glyph that is refused here is still recorded below; otherwise the vertex indexes of later
    // spans would point at the wrong glyphs.
    if (OnAddVertex(first + 3)) mesh.AddQuad(tempVerts);
    // Without rich text no corners are recorded, and BuildBoxes then leaves the box lists empty.
    if (!GetSupportRichText()) continue;
    for (const UIVertex& vertex : tempVerts) mListVertsPos.push_back(vertex.position);
  }
}

void OstrelText::ResetLines() {
  mLineIndex = mLineStartIndex = mLineEndIndex = 0;
  AdvanceLine();
}

void OstrelText::AdvanceLine() {
  const auto lines = GetTextGenerator().Lines();
  ++mLineIndex;
  mLineStartIndex = mLineEndIndex;
  // mLineIndex is already that of the following line, whose first character ends the tracked one:
  // a start at character 7 gives vertex 28. The last line ends at INT_MAX, which stops the loop in
  // AdvanceLineTo.
  mLineEndIndex = mLineIndex < std::ssize(lines) ? 4 * lines[mLineIndex].startCharIdx : INT_MAX;
}

bool OstrelText::AdvanceLineTo(int vertex) {
  const int before = mLineIndex;
  while (vertex >= mLineEndIndex) AdvanceLine();
  return mLineIndex != before;
}

void OstrelText::ApplyGradient() {
  // A glyph that a tag has coloured keeps that colour.
  if (!IsWithinOne(tempVerts[0].color, mTempColor)) return;
  tempVerts[0].color = tempVerts[1].color = mTopColor;
  tempVerts[2].color = tempVerts[3].color = mBottomColor;
}

void OstrelText::ApplySpacing(int firstVertex) {
  if (IsDegenerate(tempVerts)) return;
  if (AdvanceLineTo(firstVertex) || mLineNum < 0) StartSpacedLine(firstVertex);
  for (UIVertex& vertex : tempVerts) vertex.position.x += mSpacingOffset;
  mSpacingOffset += static_cast<float>(mTextSpacing);
}

// Counting from the line's first visible glyph is enough, as only collapsed quads precede it.
void OstrelText::StartSpacedLine(int firstVertex) {
  const std::span<const UIVertex> vertices = GetTextGenerator().Vertices();
  mLineNum = 0;
  for (int k = firstVertex; k < std::ssize(vertices) && k < mLineEndIndex; k += 4) {
    if (!IsDegenerate(vertices.subspan(k))) ++mLineNum;
  }
  // The line grows away from the side that it is aligned to.
  const float growth = static_cast<float>(mTextSpacing) * static_cast<float>(mLineNum - 1);
  // Five glyphs with a spacing of 4 grow by 16. At a share of 0.5 the offset starts at -8, and the
  // glyphs shift by -8, -4, 0, 4 and 8.
  mSpacingOffset = -growth * AnchorShares(GetAlignment()).x;
}

// Enlarges the quad and its texture coordinates by the same factor about their centres, so the
// glyph keeps its size and gains a rim for the outline. The glyph's own coordinate range goes
// along: the minimum in uv1, the maximum in tangent.w.
void OstrelText::PackOutline(int width) {
  Bounds place(tempVerts[0].position.XY());
  Bounds glyph(UvOf(tempVerts[0]));
  for (const UIVertex& vertex : tempVerts) {
    place.Include(vertex.position.XY());
    glyph.Include(UvOf(vertex));
  }
  const float growth = 1 + scaling * static_cast<float>(width);
  const Vector4 tangent{0, 0, 0, Pack(glyph.max.x, HalfBits(glyph.max.y))};
  for (UIVertex& vertex : tempVerts) {
    const Vector2 position = Vector2::LerpUnclamped(place.Center(), vertex.position.XY(), growth);
    const Vector2 uv = Vector2::LerpUnclamped(glyph.Center(), UvOf(vertex), growth);
    vertex.position = Vector3::Of(position, vertex.position.z);
    // A coordinate of 0.5 with a red of 200 becomes 200.625. Coordinates must stay from -2 to
    // below 2, or they spill into the whole part.
    vertex.uv0 = {Pack(uv.x, mGlowColor.r), Pack(uv.y, mGlowColor.g), 0, 0};
    vertex.uv1.x = Pack(glyph.min.x, mGlowColor.b);
    vertex.uv1.y = Pack(glyph.min.y, static_cast<float>(width));
    vertex.tangent = tangent;
  }
}

// Spans must come in text order, because the line tracker cannot go back for an earlier one.
void OstrelText::BuildBoxes(std::vector<HyperlinksInfo>& spans) {
  ResetLines();
  const int recorded = static_cast<int>(mListVertsPos.size());
  for (HyperlinksInfo& span : spans) {
    span.boxes.clear();
    if (span.startIndex >= recorded) continue;
    Bounds bounds(mListVertsPos[span.startIndex].XY());
    // Catches up with the span's first line, so that a change seen in the loop means that the span
    // itself wraps.
    AdvanceLineTo(span.startIndex);
    for (int first = span.startIndex; first < std::min(span.endIndex, recorded); first += 4) {
      if (AdvanceLineTo(first)) {
        bounds.CloseInto(span.boxes);
        bounds = Bounds(mListVertsPos[first].XY());
      }
      for (int corner = 0; corner < 4; ++corner) bounds.Include(mListVertsPos[first + corner].XY());
    }
    bounds.CloseInto(span.boxes);
  }
}

void OstrelText::AddBars(MeshBuilder& mesh) {
  // A separate generator, so that the layout of the text itself is left alone.
  TextGenerator generator;
  generator.Populate(u"_", GetGenerationSettings(GetRectTransform()->GetRect().Size()));
  if (generator.Vertices().size() < 4 || IsDegenerate(generator.Vertices())) return;

  BarPainter painter(mesh, generator.Vertices().first<4>());
  const float thickness = painter.Thickness();
  const auto paint = [&](const Rect& box, float bottom, Color32 color) {
    const Rect bar{box.x, bottom, box.width, thickness};
    // The backing goes in before its bar, which then lies over it.
    if (mBOutLine) painter.AddBacking(bar, mDelLineOffset, mHyperlinksColor);
    painter.AddBar(bar, color);
  };
  for (const HyperlinksInfo& link : mHyperlinksInfos) {
    // The bar hangs below the box: with a bottom of 10 and a thickness of 2 it runs from 8 to 10.
    for (const Rect& box : link.boxes) paint(box, box.y - thickness, Color32::Of(link.color));
  }
  for (const HyperlinksInfo& span : mStrikethroughInfos) {
    for (const Rect& box : span.boxes) {
      // Centred on the box: a middle of 15 and a thickness of 2 give 14 to 16.
      paint(box, box.Center().y - thickness / 2, mStrikethroughColor);
    }
  }
}

}  // namespace ostrel::ui
