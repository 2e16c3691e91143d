#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/graphic.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/text_generator.h"

namespace ostrel::engine {

/// What Text and GlyphText share, and all that an input field or a tween needs of either.
class TextGraphic : public MaskableGraphic, public ILayoutElement {
  OSTREL_CLASS(TextGraphic, MaskableGraphic, "Stagehost")

 public:
  virtual const std::string& GetText() const { return text_; }
  virtual void SetText(std::string_view text);

  /// The default font at first. Without one nothing is drawn.
  const Ref<Font>& GetFont() const { return style_.font; }
  void SetFont(const Ref<Font>& font) { Restyle(style_.font, font); }
  bool GetSupportRichText() const { return style_.richText; }
  void SetSupportRichText(bool rich) { Restyle(style_.richText, rich); }
  TextAnchor GetAlignment() const { return style_.alignment; }
  void SetAlignment(TextAnchor alignment) { Restyle(style_.alignment, alignment); }
  HorizontalWrapMode GetHorizontalOverflow() const { return style_.horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode mode) { Restyle(style_.horizontalOverflow, mode); }
  VerticalWrapMode GetVerticalOverflow() const { return style_.verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode mode) { Restyle(style_.verticalOverflow, mode); }
  /// In line heights.
  float GetLineSpacing() const { return style_.lineSpacing; }
  void SetLineSpacing(float spacing) { Restyle(style_.lineSpacing, spacing); }

  /// The generator's pixels per canvas unit.
  float GetPixelsPerUnit() const;
  TextSettings GetGenerationSettings(Vector2 extents) const;
  /// Holds the layout of the last mesh.
  const TextGenerator& GetTextGenerator() const { return generator_; }

  virtual float GetPreferredWidth();
  /// At the present width of its rectangle.
  virtual float GetPreferredHeight();

  Ref<Texture> GetMainTexture() const override;
  LayoutSizes GetLayoutSizes(int axis) override;

 protected:
  TextGraphic();

  void OnPopulateMesh(MeshBuilder& mesh) override;
  bool SnapsToPixels() const override { return true; }

  /// The text that is laid out.
  virtual std::u16string DisplayedText() { return ToUnits(GetText()); }
  /// As much of the text as a generator takes.
  static std::u16string ToUnits(std::string_view text);
  /// Lays the text out in its rectangle. When the font's texture starts afresh later on, the mesh
  /// is built again.
  const TextGenerator& Generate(std::u16string_view text);
  /// From the generator's pixels.
  void ScaleToUnits(MeshBuilder& mesh) const;

  template <class T>
  void Restyle(T& field, const std::type_identity_t<T>& value) {
    if (Change(field, value)) SetAllDirty();
  }

  /// Writing it marks nothing dirty.
  std::string text_;
  /// The colour, the rectangle and the scale in it are not used.
  TextSettings style_;

 private:
  friend class CanvasSystem;
  bool HasStaleGlyphs() const;

  TextGenerator generator_;
  uint32_t atlasRevision_ = 0;
};

/// A label.
class Text : public TextGraphic {
  OSTREL_CLASS(Text, TextGraphic, "Stagehost")

 public:
  int GetFontSize() const;
  void SetFontSize(int size) { Restyle(style_.fontSize, static_cast<float>(size)); }
  FontStyle GetFontStyle() const { return style_.fontStyle; }
  void SetFontStyle(FontStyle style) { Restyle(style_.fontStyle, style); }

  bool GetResizeTextForBestFit() const { return style_.bestFit; }
  void SetResizeTextForBestFit(bool bestFit) { Restyle(style_.bestFit, bestFit); }
  int GetResizeTextMinSize() const;
  void SetResizeTextMinSize(int size) { Restyle(style_.minSize, static_cast<float>(size)); }
  int GetResizeTextMaxSize() const;
  void SetResizeTextMaxSize(int size) { Restyle(style_.maxSize, static_cast<float>(size)); }
};

}  // namespace ostrel::engine
