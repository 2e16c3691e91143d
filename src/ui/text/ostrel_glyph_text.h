#pragma once

#include "engine/canvas/glyph_text.h"
#include "ui/text/text_interface.h"

namespace ostrel::ui {

/// The kit's glyph text: with a language id, a typewriter and a glow material of its own.
class OstrelGlyphText : public GlyphText, public IOstrelText {
  OSTREL_CLASS(OstrelGlyphText, GlyphText, "")

 public:
  const std::string& GetLanguageId() const { return mLanguageId; }
  void SetLanguageId(std::string_view id) { mLanguageId = id; }
  /// Looks its language id up again, and builds the mesh at once.
  void UpdateLanguage();

  /// It is destroyed with the widget.
  const Ref<Material>& GetCreateMaterial() const { return mCreateMaterial; }
  void SetCreateMaterial(const Ref<Material>& material) { mCreateMaterial = material; }

  // See Typewriter.
  void TypeText(std::string_view content, float speed, Callback<void()> onComplete);
  bool IsSkipTypeText();
  void SkipTypeText();

  int GetOstrelFontSize() const override;
  void SetOstrelFontSize(int value) override { SetFontSize(static_cast<float>(value)); }
  int GetOstrelResizeTextMinSize() const override;
  void SetOstrelResizeTextMinSize(int value) override { SetFontSizeMin(static_cast<float>(value)); }
  int GetOstrelResizeTextMaxSize() const override;
  void SetOstrelResizeTextMaxSize(int value) override { SetFontSizeMax(static_cast<float>(value)); }
  Color GetOstrelColor() const override { return GetColor(); }
  void SetOstrelColor(Color value) override { SetColor(value); }
  Color GetOstrelTopColor() const override { return GetColorGradient().topLeft; }
  void SetOstrelTopColor(Color value) override { SetGradient(value, GetOstrelBottomColor()); }
  Color GetOstrelBottomColor() const override { return GetColorGradient().bottomLeft; }
  void SetOstrelBottomColor(Color value) override { SetGradient(GetOstrelTopColor(), value); }
  bool GetOstrelBGradient() const override { return GetEnableVertexGradient(); }
  void SetOstrelBGradient(bool value) override { SetEnableVertexGradient(value); }
  std::string GetOstrelTextStr() const override { return GetText(); }
  void SetOstrelTextStr(std::string_view value) override { SetText(value); }
  Ref<Material> GetOstrelFontMaterial() override { return GetFontMaterial(); }
  /// None is ignored.
  void SetOstrelFontMaterial(const Ref<Material>& value) override;
  OstrelFontStyles GetOstrelFontStyle() const override { return OstrelFontStyles{GetFontStyle()}; }
  void SetOstrelFontStyle(OstrelFontStyles value) override {
    SetFontStyle(static_cast<int>(value));
  }
  // These five are only stored.
  int GetOstrelLineWidthAndHeight() const override { return OstrelLineWidthAndHeight; }
  void SetOstrelLineWidthAndHeight(int value) override { OstrelLineWidthAndHeight = value; }
  Color GetOstrelGlowColor() const override { return OstrelGlowColor; }
  void SetOstrelGlowColor(Color value) override { OstrelGlowColor = value; }
  bool GetOstrelResizeTextForBestFit() const override { return OstrelResizeTextForBestFit; }
  void SetOstrelResizeTextForBestFit(bool value) override { OstrelResizeTextForBestFit = value; }
  bool GetOstrelBOutLine() const override { return OstrelBOutLine; }
  void SetOstrelBOutLine(bool value) override { OstrelBOutLine = value; }
  OstrelTextAlignmentOptions GetOstrelAlignment() const override { return OstrelAlignment; }
  void SetOstrelAlignment(OstrelTextAlignmentOptions value) override { OstrelAlignment = value; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void TakeLanguageText();
  void SetGradient(Color top, Color bottom) { SetColorGradient({top, top, bottom, bottom}); }

  std::string mLanguageId;
  Ref<Material> mCreateMaterial;
  int OstrelLineWidthAndHeight = 0;
  Color OstrelGlowColor = Color::Clear();
  bool OstrelResizeTextForBestFit = false;
  bool OstrelBOutLine = false;
  OstrelTextAlignmentOptions OstrelAlignment = OstrelTextAlignmentOptions::TopLeft;
};

/// Glow materials. Scripts call SetGlow as the widget's own too.
class OstrelGlyphTextExtends {
  OSTREL_STATIC_CLASS(OstrelGlyphTextExtends, "")

 public:
  static constexpr int kDefaultLineWidth = 35;
  static constexpr std::string_view TemplateMaterialKey = "{0}_{1}_{2}_{3}_{4}";
  /// How many have been made with a width other than 0.
  static inline uint32_t Test_CreateCount = 0;

  static std::string GenerateMaterialKey(std::string_view manKey, uint8_t r, uint8_t g, uint8_t b,
                                         int lineWidth);
  /// Always a new one; none when the widget has no usable shader. The width is in hundredths of the
  /// widest underlay.
  static Ref<Material> GetMaterial(const Weak<OstrelGlyphText>& text, uint8_t r, uint8_t g,
                                   uint8_t b, int lineWidth);
  static void SetGlow(OstrelGlyphText& text, uint8_t r, uint8_t g, uint8_t b,
                      int lineWidth = kDefaultLineWidth);
};

}  // namespace ostrel::ui
