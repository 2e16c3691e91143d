#pragma once

#include "engine/canvas/text.h"

namespace ostrel::engine {

struct VertexGradient {
  OSTREL_STRUCT(VertexGradient, "Stagehost")

  Color topLeft = Color::White();
  Color topRight = Color::White();
  Color bottomLeft = Color::White();
  Color bottomRight = Color::White();

  bool operator==(const VertexGradient&) const = default;
};

/// A label with fractional sizes, a gradient, style flags and a font material, whose shader draws
/// an underlay around the glyphs: keyword "UNDERLAY_ON", "_UnderlayColor" and "_UnderlayDilate".
class GlyphText : public TextGraphic {
  OSTREL_CLASS(GlyphText, TextGraphic, "Stagehost")

 public:
  enum StyleFlag {
    kBold = 1,
    kItalic = 2,
    kUnderline = 4,
    kLowerCase = 8,
    kUpperCase = 16,
    kSmallCaps = 32,
    kStrikethrough = 64,
    kSuperscript = 128,
    kSubscript = 256,
    kHighlight = 512,
  };

  GlyphText();

  float GetFontSize() const { return style_.fontSize; }
  void SetFontSize(float size) { Restyle(style_.fontSize, size); }
  bool GetEnableAutoSizing() const { return style_.bestFit; }
  void SetEnableAutoSizing(bool enable) { Restyle(style_.bestFit, enable); }
  float GetFontSizeMin() const { return style_.minSize; }
  void SetFontSizeMin(float size) { Restyle(style_.minSize, size); }
  float GetFontSizeMax() const { return style_.maxSize; }
  void SetFontSizeMax(float size) { Restyle(style_.maxSize, size); }
  /// A set of StyleFlag.
  int GetFontStyle() const { return styleFlags_; }
  void SetFontStyle(int flags);

  /// It multiplies the colour of each glyph.
  bool GetEnableVertexGradient() const { return enableVertexGradient_; }
  void SetEnableVertexGradient(bool enable);
  VertexGradient GetColorGradient() const { return colorGradient_; }
  void SetColorGradient(VertexGradient gradient);

  /// The material that it is drawn with.
  Ref<Material> GetFontSharedMaterial() const { return GetMaterial(); }
  /// The same, after making it a copy of its own if it is not one yet.
  Ref<Material> GetFontMaterial();
  /// None goes back to the default.
  void SetFontMaterial(const Ref<Material>& material);
  Ref<Material> GetDefaultMaterial() const override;

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;
  std::u16string DisplayedText() override;

 private:
  void AddGlyphs(MeshBuilder& mesh) const;
  void AddBars(MeshBuilder& mesh, StyleFlag kind) const;

  int styleFlags_ = 0;
  bool enableVertexGradient_ = false;
  VertexGradient colorGradient_;
  Weak<Material> ownMaterial_;
};

}  // namespace ostrel::engine
