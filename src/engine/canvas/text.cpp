/*
 * Turns a styled string into a canvas mesh and reports its preferred size to the layout. Setters
 * change the text or style_ and mark the graphic dirty; OnPopulateMesh later lays out
 * DisplayedText with the graphic's own generator, adds the glyph quads and scales them to canvas
 * units. Measuring uses a second generator that all texts share, and divides by the same scale.
 */
#include "engine/canvas/text.h"

#include "base/text.h"
#include "engine/assets/texture.h"
#include "engine/canvas/canvas.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// Apart from each text's own, so that measuring leaves the layout of the mesh alone.
TextGenerator& LayoutGenerator() {
  static TextGenerator generator;
  return generator;
}

}  // namespace

TextGraphic::TextGraphic() { style_.font = Font::Default(); }

void TextGraphic::SetText(std::string_view text) {
  // Setting the same string again, say once a frame, costs no rebuild.
  if (text == text_) return;
  text_ = text;
  SetVerticesDirty();
  SetLayoutDirty();
}

float TextGraphic::GetPixelsPerUnit() const {
  const auto canvas = GetCanvas();
  return canvas ? canvas->GetScaleFactor() : 1;
}

TextSettings TextGraphic::GetGenerationSettings(Vector2 extents) const {
  // style_ keeps neither the current colour nor the rectangle or the scale, so they are filled
  // into a copy for each use.
  TextSettings settings = style_;
  settings.color = GetColor();
  settings.extents = extents;
  settings.pivot = GetRectTransform()->GetPivot();
  settings.scaleFactor = GetPixelsPerUnit();
  return settings;
}

float TextGraphic::GetPreferredWidth() {
  // Zero extents do no harm, as the generator lifts wrapping and truncation for this measure. It
  // answers in pixels: 300 at a scale of 2 makes 150 units.
  const TextSettings settings = GetGenerationSettings({0, 0});
  return LayoutGenerator().GetPreferredWidth(DisplayedText(), settings) / settings.scaleFactor;
}

float TextGraphic::GetPreferredHeight() {
  // The height depends on where the rows wrap, so the width has to be real; the height of 0 is not
  // consulted.
  const TextSettings settings = GetGenerationSettings({GetRectTransform()->GetRect().width, 0});
  return LayoutGenerator().GetPreferredHeight(DisplayedText(), settings) / settings.scaleFactor;
}

Ref<Texture> TextGraphic::GetMainTexture() const {
  return style_.font ? Ref<Texture>(style_.font->GetTexture()) : nullptr;
}

LayoutSizes TextGraphic::GetLayoutSizes(int axis) {
  return {0, axis == 0 ? GetPreferredWidth() : GetPreferredHeight(), -1};
}

// Cuts the bytes before converting, at 3 * 65536 = 196608, so that a huge string is not converted
// whole. The generator cuts the units to its own limit afterwards.
std::u16string TextGraphic::ToUnits(std::string_view text) {
  // No unit takes more than three bytes.
  return ToUtf16(text.substr(0, 3 * TextGenerator::kMaxUnits));
}

const TextGenerator& TextGraphic::Generate(std::u16string_view text) {
  generator_.Populate(text, GetGenerationSettings(GetRectTransform()->GetRect().Size()));
  // Read after Populate, because fetching glyphs can itself move the revision on. An earlier
  // reading would make the new mesh look stale at once.
  if (style_.font) atlasRevision_ = style_.font->AtlasRevision();
  return generator_;
}

bool TextGraphic::HasStaleGlyphs() const {
  return style_.font && style_.font->AtlasRevision() != atlasRevision_;
}

void TextGraphic::OnPopulateMesh(MeshBuilder& mesh) {
  Generate(DisplayedText()).AddGlyphsTo(mesh);
  ScaleToUnits(mesh);
}

void TextGraphic::ScaleToUnits(MeshBuilder& mesh) const {
  const float unitsPerPixel = 1 / GetPixelsPerUnit();
  // At a scale of 2, a vertex at 30 pixels lands at 15 units. The normals stay as they are, being
  // in canvas units already.
  for (UIVertex& vertex : mesh.Vertices()) vertex.position *= unitsPerPixel;
}

void TextGraphic::Describe(TypeBuilder<TextGraphic>& type) {
  // A missing value is taken as the empty text.
  type.Property("text", &Self::GetText,
                [](Self& self, const OptionalText& text) { self.SetText(text.value_or("")); })
      .Stored();
  type.Property("font", &Self::GetFont, &Self::SetFont).Stored();
  type.Property("supportRichText", &Self::GetSupportRichText, &Self::SetSupportRichText).Stored();
  type.Property("alignment", &Self::GetAlignment, &Self::SetAlignment).Stored();
  type.Property("horizontalOverflow", &Self::GetHorizontalOverflow, &Self::SetHorizontalOverflow)
      .Stored();
  type.Property("verticalOverflow", &Self::GetVerticalOverflow, &Self::SetVerticalOverflow)
      .Stored();
  type.Property("lineSpacing", &Self::GetLineSpacing, &Self::SetLineSpacing).Stored();
  type.Property("pixelsPerUnit", &Self::GetPixelsPerUnit)
      .Property("preferredWidth", &Self::GetPreferredWidth)
      .Property("preferredHeight", &Self::GetPreferredHeight);
}

int Text::GetFontSize() const { return Truncate<int>(style_.fontSize); }

int Text::GetResizeTextMinSize() const { return Truncate<int>(style_.minSize); }

int Text::GetResizeTextMaxSize() const { return Truncate<int>(style_.maxSize); }

void Text::Describe(TypeBuilder<Text>& type) {
  type.Property("fontSize", &Self::GetFontSize, &Self::SetFontSize).Stored();
  type.Property("fontStyle", &Self::GetFontStyle, &Self::SetFontStyle).Stored();
  type.Property("resizeTextForBestFit", &Self::GetResizeTextForBestFit,
                &Self::SetResizeTextForBestFit)
      .Stored();
  type.Property("resizeTextMinSize", &Self::GetResizeTextMinSize, &Self::SetResizeTextMinSize)
      .Stored();
  type.Property("resizeTextMaxSize", &Self::GetResizeTextMaxSize, &Self::SetResizeTextMaxSize)
      .Stored();
}

}  // namespace ostrel::engine
