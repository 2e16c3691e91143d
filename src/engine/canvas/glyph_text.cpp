/*
 * Draws a label in style by reworking the quads that the text generator lays out. OnPopulateMesh
 * generates the layout from the displayed text, copies its visible quads with gradient and scaling
 * applied, and adds bars for highlight, underline and strikethrough. Case flags change the text
 * before layout, while small capitals and scripts shrink finished quads, so these leave the
 * spacing as it was laid out. The label can also hold a font material of its own, cloned when
 * first asked for.
 */
#include "engine/canvas/glyph_text.h"

#include <algorithm>

#include "base/text.h"
#include "engine/render/material.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr float kSmallCapsScale = 0.8f;
constexpr float kScriptScale = 0.6f;
constexpr Color32 kHighlightColor{255, 255, 0, 64};

void ScaleAbout(std::span<UIVertex> quad, Vector2 origin, float scale) {
  // The origin stays where it is, and the corners move towards it when the scale is below 1.
  for (UIVertex& vertex : quad) {
    vertex.position = Vector3::Of(origin + (vertex.position.XY() - origin) * scale);
  }
}

}  // namespace

GlyphText::GlyphText() {
  style_.fontSize = 36;
  style_.minSize = 18;
  style_.maxSize = 72;
  style_.verticalOverflow = VerticalWrapMode::Overflow;
}

void GlyphText::SetFontStyle(int flags) {
  // The two lowest flags have the values of FontStyle: bold and italic together are 1 | 2 = 3,
  // which is BoldAndItalic.
  style_.fontStyle = static_cast<FontStyle>(flags & (kBold | kItalic));
  Restyle(styleFlags_, flags);
}

void GlyphText::SetEnableVertexGradient(bool enable) {
  if (Change(enableVertexGradient_, enable)) SetVerticesDirty();
}

void GlyphText::SetColorGradient(VertexGradient gradient) {
  if (Change(colorGradient_, gradient)) SetVerticesDirty();
}

Ref<Material> GlyphText::GetFontMaterial() {
  const Ref<Material> shared = GetMaterial();
  // Copies only a material that is not known to be its own, so repeated calls return the same
  // copy. After another material has been set through SetMaterial, the next call copies that one.
  if (shared && shared != ownMaterial_) SetFontMaterial(shared->Clone());
  return GetMaterial();
}

void GlyphText::SetFontMaterial(const Ref<Material>& material) {
  ownMaterial_ = material;
  SetMaterial(material);
}

Ref<Material> GlyphText::GetDefaultMaterial() const { return Material::BuiltIn("UI/GlyphText"); }

std::u16string GlyphText::DisplayedText() {
  // Upper case wins over lower case when both flags are set. Small capitals are laid out as full
  // capitals, and AddGlyphs shrinks the ones that were written small.
  if (styleFlags_ & (kUpperCase | kSmallCaps)) return ToUnits(ToUpper(GetText()));
  return ToUnits(styleFlags_ & kLowerCase ? ToLower(GetText()) : GetText());
}

void GlyphText::OnPopulateMesh(MeshBuilder& mesh) {
  Generate(DisplayedText());
  // Added before the glyphs so that it lies behind them; the other bars come after and lie on top.
  // Scaling is last, so that it takes in glyphs and bars alike.
  if (styleFlags_ & kHighlight) AddBars(mesh, kHighlight);
  AddGlyphs(mesh);
  if (styleFlags_ & kUnderline) AddBars(mesh, kUnderline);
  if (styleFlags_ & kStrikethrough) AddBars(mesh, kStrikethrough);
  ScaleToUnits(mesh);
}

void GlyphText::AddGlyphs(MeshBuilder& mesh) const {
  const TextGenerator& layout = GetTextGenerator();
  const float size = static_cast<float>(layout.FontSizeUsed());
  const std::u16string written = styleFlags_ & kSmallCaps ? ToUnits(GetText()) : u"";
  // In the order of a quad's vertices, which differs from the order of the struct's fields.
  const Color corners[] = {colorGradient_.topLeft, colorGradient_.topRight,
                           colorGradient_.bottomRight, colorGradient_.bottomLeft};

  for (size_t i = 0; 4 * i < layout.Vertices().size(); ++i) {
    const auto source = layout.Vertices().subspan(4 * i).first<4>();
    // A quad without width has nothing to draw. It is skipped here and not taken out of the
    // layout, because i is also the index into the characters and the written text.
    if (source[0].position.x == source[1].position.x) continue;
    mesh.AddQuad(source);
    const std::span<UIVertex> quad = mesh.Vertices().last(4);
    for (size_t corner = 0; corner < 4; ++corner) {
      // The shader scales the underlay with the font.
      quad[corner].uv0.z = size;
      if (!enableVertexGradient_) continue;
      quad[corner].color = Color32::Of(quad[corner].color.ToColor() * corners[corner]);
    }

    const TextGenerator::Character& place = layout.Characters()[i];
    // The middle of the character's advance, on the baseline of its line: shrunk about this point,
    // a letter keeps standing on the line.
    const Vector2 foot{place.cursorPos.x + place.width / 2,
                       layout.Lines()[layout.LineOf(static_cast<int>(i))].baselineY};
    if (i < written.size() && written[i] >= u'a' && written[i] <= u'z') {
      ScaleAbout(quad, foot, kSmallCapsScale);
    }
    if (styleFlags_ & (kSuperscript | kSubscript)) {
      // Scaling about a point above or below the baseline also shifts the glyph. At size 20, a
      // superscript's foot moves up by 20 * (1 - 0.6) = 8, and a subscript's down by 10 * 0.4 = 4.
      ScaleAbout(quad, foot + Vector2{0, styleFlags_ & kSuperscript ? size : -size / 2},
                 kScriptScale);
    }
  }
}

void GlyphText::AddBars(MeshBuilder& mesh, StyleFlag kind) const {
  const TextGenerator& layout = GetTextGenerator();
  const auto lines = layout.Lines();
  if (lines.empty()) return;
  const Vector2 solid = Font::kSolidUV;
  const float size = static_cast<float>(layout.FontSizeUsed());
  const float thickness = std::max(std::round(size / 16), 1.0f);
  // At size 40 the thickness is 3; an underline starts 5 + 3 = 8 below the baseline, a
  // strikethrough 12 above it.
  const float rise = std::round(kind == kUnderline ? -size / 8 - thickness : size * 0.3f);

  for (size_t i = 0; i < lines.size(); ++i) {
    // A line ends where the next one starts, and the last line ends with the characters.
    const size_t end =
        i + 1 < lines.size() ? lines[i + 1].startCharIdx : layout.Characters().size();
    const float left = layout.Characters()[lines[i].startCharIdx].cursorPos.x;
    const TextGenerator::Character& last = layout.Characters()[end - 1];
    const float width = last.cursorPos.x + last.width - left;
    const Vector4 uv{solid.x, solid.y, solid.x, solid.y};
    if (kind == kHighlight) {
      mesh.AddRect({left, lines[i].topY - lines[i].height, width, lines[i].height}, kHighlightColor,
                   uv);
    } else {
      // Takes the label's colour alone; the gradient does not reach the bars.
      mesh.AddRect({left, lines[i].baselineY + rise, width, thickness}, Color32::Of(GetColor()),
                   uv);
    }
  }
}

void VertexGradient::Describe(TypeBuilder<VertexGradient>& type) {
  type.Constructor<Color, Color, Color, Color>()
      .Field("topLeft", &VertexGradient::topLeft)
      .Field("topRight", &VertexGradient::topRight)
      .Field("bottomLeft", &VertexGradient::bottomLeft)
      .Field("bottomRight", &VertexGradient::bottomRight);
}

void GlyphText::Describe(TypeBuilder<GlyphText>& type) {
  type.Property("fontSize", &Self::GetFontSize, &Self::SetFontSize).Stored();
  type.Property("enableAutoSizing", &Self::GetEnableAutoSizing, &Self::SetEnableAutoSizing)
      .Stored();
  type.Property("fontSizeMin", &Self::GetFontSizeMin, &Self::SetFontSizeMin).Stored();
  type.Property("fontSizeMax", &Self::GetFontSizeMax, &Self::SetFontSizeMax).Stored();
  type.Property("fontStyle", &Self::GetFontStyle, &Self::SetFontStyle).Stored();
  type.Property("enableVertexGradient", &Self::GetEnableVertexGradient,
                &Self::SetEnableVertexGradient)
      .Stored();
  type.Property("colorGradient", &Self::GetColorGradient, &Self::SetColorGradient).Stored();
  // Reading fontMaterial can clone the material and set the copy; reading fontSharedMaterial
  // changes nothing.
  type.Property("fontSharedMaterial", &Self::GetFontSharedMaterial, &Self::SetMaterial)
      .Property("fontMaterial", &Self::GetFontMaterial, &Self::SetFontMaterial);
}

}  // namespace ostrel::engine
