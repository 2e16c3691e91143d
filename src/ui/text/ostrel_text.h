#pragma once

#include <array>
#include <vector>

#include "engine/canvas/text.h"
#include "engine/input/event_data.h"
#include "ui/text/text_interface.h"

namespace ostrel::ui {

/// The kit's label. To the engine's text it adds links, "[u=data c=#AARRGGBB]shown[/u]", and
/// strikethrough, "[s]shown[/s]"; a language id; letter spacing, a gradient and an outline.
class OstrelText : public Text, public IPointerClickHandler, public IOstrelText {
  OSTREL_CLASS(OstrelText, Text, "")

 public:
  /// A link, or a stretch that is struck through.
  struct HyperlinksInfo {
    /// Vertex indexes: four times those of its first character and of the one behind its last.
    int startIndex = 0;
    int endIndex = 0;
    std::string data = {};
    Color color = {};
    /// One for each line that it lies on, in the widget's space.
    std::vector<Rect> boxes = {};
  };

  /// Gets the data of a clicked link when the widget has no handler of its own.
  static inline Callback<void(std::string_view)> HyperLinkCallback;

  void SetText(std::string_view text) override;
  void SetOutputTextDirty() { mOutputTextDirty = true; }
  /// The text that is laid out: without the bracket markup.
  const std::u16string& GetOutputText(bool force = false);

  const std::string& GetLanguageId() const { return mLanguageId; }
  /// Looks its language id up again, and builds the mesh at once.
  void UpdateLanguage();

  void SetHyperlinksClick(Callback<void(std::string_view)> handler);
  void SetNotHyperlinksClick(Callback<void()> handler);
  void OnPointerClick(PointerEventData& eventData) override;
  const std::vector<HyperlinksInfo>& GetHyperlinks() const { return mHyperlinksInfos; }

  /// Sets a colour that RevertColor takes back. Only the first call saves the colour before.
  void SetColor_(Color color);
  /// Whether that changed anything.
  bool RevertColor();

  /// How much wider than the reference the screen is; at least 1.
  float GetRate() const;
  int GetTextSpacing() const { return mTextSpacing; }
  void SetTextSpacing(int spacing) { SetAndRedraw(mTextSpacing, spacing); }
  bool GetBOutLine() const { return mBOutLine; }
  void SetBOutLine(bool outline);
  /// Reads in screen pixels, but is written in reference pixels.
  int GetLineWidthAndHeight() const;
  void SetLineWidthAndHeight(int width) { SetAndRedraw(mLineWidthAndHeight, width); }
  Color32 GetGlowColor() const { return mGlowColor; }
  void SetGlowColor(Color32 color) { SetAndRedraw(mGlowColor, color); }
  bool GetBGradient() const { return mBGradient; }
  void SetBGradient(bool gradient) { SetAndRedraw(mBGradient, gradient); }
  Color32 GetTopColor() const { return mTopColor; }
  void SetTopColor(Color32 color) { SetAndRedraw(mTopColor, color); }
  Color32 GetBottomColor() const { return mBottomColor; }
  void SetBottomColor(Color32 color) { SetAndRedraw(mBottomColor, color); }
  Color32 GetStrikethroughColor() const { return mStrikethroughColor; }
  void SetStrikethroughColor(Color32 color) { SetAndRedraw(mStrikethroughColor, color); }
  Color32 GetHyperlinksColor() const { return mHyperlinksColor; }
  void SetHyperlinksColor(Color32 color) { SetAndRedraw(mHyperlinksColor, color); }

  Ref<Material> GetDefaultMaterial() const override;

  int GetOstrelFontSize() const override { return GetFontSize(); }
  void SetOstrelFontSize(int value) override { SetFontSize(value); }
  int GetOstrelResizeTextMinSize() const override { return GetResizeTextMinSize(); }
  void SetOstrelResizeTextMinSize(int value) override { SetResizeTextMinSize(value); }
  int GetOstrelResizeTextMaxSize() const override { return GetResizeTextMaxSize(); }
  void SetOstrelResizeTextMaxSize(int value) override { SetResizeTextMaxSize(value); }
  int GetOstrelLineWidthAndHeight() const override { return GetLineWidthAndHeight(); }
  void SetOstrelLineWidthAndHeight(int value) override { SetLineWidthAndHeight(value); }
  Color GetOstrelColor() const override { return GetColor(); }
  void SetOstrelColor(Color value) override { SetColor(value); }
  Color GetOstrelGlowColor() const override { return mGlowColor.ToColor(); }
  void SetOstrelGlowColor(Color value) override { SetGlowColor(Color32::Of(value)); }
  Color GetOstrelTopColor() const override { return mTopColor.ToColor(); }
  void SetOstrelTopColor(Color value) override { SetTopColor(Color32::Of(value)); }
  Color GetOstrelBottomColor() const override { return mBottomColor.ToColor(); }
  void SetOstrelBottomColor(Color value) override { SetBottomColor(Color32::Of(value)); }
  bool GetOstrelResizeTextForBestFit() const override { return GetResizeTextForBestFit(); }
  void SetOstrelResizeTextForBestFit(bool value) override { SetResizeTextForBestFit(value); }
  bool GetOstrelBOutLine() const override { return mBOutLine; }
  void SetOstrelBOutLine(bool value) override { SetBOutLine(value); }
  bool GetOstrelBGradient() const override { return mBGradient; }
  void SetOstrelBGradient(bool value) override { SetBGradient(value); }
  std::string GetOstrelTextStr() const override { return GetText(); }
  void SetOstrelTextStr(std::string_view value) override { SetText(value); }
  // These three are only stored.
  Ref<Material> GetOstrelFontMaterial() override { return OstrelFontMaterial; }
  void SetOstrelFontMaterial(const Ref<Material>& value) override { OstrelFontMaterial = value; }
  OstrelFontStyles GetOstrelFontStyle() const override { return OstrelFontStyle; }
  void SetOstrelFontStyle(OstrelFontStyles value) override { OstrelFontStyle = value; }
  OstrelTextAlignmentOptions GetOstrelAlignment() const override { return OstrelAlignment; }
  void SetOstrelAlignment(OstrelTextAlignmentOptions value) override { OstrelAlignment = value; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnPopulateMesh(MeshBuilder& mesh) override;
  std::u16string DisplayedText() override { return GetOutputText(); }

  // For derived widgets.
  virtual void OutputTextStart() {}
  /// Is offered each "[" that opens no markup. True when it has dealt with everything up to
  /// `index`.
  virtual bool OutputTextUpdate(std::u16string& /*builder*/, size_t& /*index*/) { return false; }
  virtual void OnPopulateMeshInit() {}
  /// Whether the glyph whose last vertex that is goes into the mesh.
  virtual bool OnAddVertex(int /*index*/) { return true; }
  virtual void OnPopulateMeshEnd() {}

 private:
  static constexpr int STANDARD_WIDTH = 1280;
  static constexpr int scaleMax = 1000;
  /// How much an outlined glyph grows for each pixel of the outline's width.
  static constexpr float scaling = 1.0f / scaleMax;

  template <class T>
  void SetAndRedraw(T& field, const T& value) {
    if (Change(field, value)) SetVerticesDirty();
  }
  void TakeLanguageText();
  void FollowLanguage();
  void UpdateCanvasChannels();

  void ParseMarkup(std::u16string_view text);
  HyperlinksInfo AppendSpan(std::u16string_view shown);
  void AppendLink(std::u16string_view head, std::u16string_view shown);

  // In ostrel_text_mesh.cpp.
  void AddGlyphs(MeshBuilder& mesh);
  void ResetLines();
  void AdvanceLine();
  /// Returns whether that is another line than before.
  bool AdvanceLineTo(int vertex);
  void ApplyGradient();
  void ApplySpacing(int firstVertex);
  void StartSpacedLine(int firstVertex);
  void PackOutline(int width);
  void BuildBoxes(std::vector<HyperlinksInfo>& spans);
  void AddBars(MeshBuilder& mesh);

  std::array<UIVertex, 4> tempVerts;
  std::u16string mOutputText;
  bool mOutputTextDirty = true;
  /// The rich-text switch that it was made with.
  bool mOutputTextRich = false;
  int mLineIndex = 0;
  int mLineStartIndex = 0;
  int mLineEndIndex = 0;
  std::vector<Vector3> mListVertsPos;
  int mTextSpacing = 0;
  float mSpacingOffset = 0;
  /// The visible glyphs of the tracked line; -1 until they are counted.
  int mLineNum = -1;
  std::string mLanguageId;
  bool mBOutLine = false;
  int mLineWidthAndHeight = 1;
  float mDelLineOffset = 0;
  Color32 mGlowColor{0, 0, 0, 255};
  bool mBGradient = false;
  Color32 mTopColor{255, 255, 255, 255};
  Color32 mBottomColor{0, 0, 0, 255};
  Color32 mTempColor;
  Color32 mStrikethroughColor{128, 128, 128, 255};
  std::vector<HyperlinksInfo> mStrikethroughInfos;
  Color32 mHyperlinksColor{255, 255, 255, 255};
  Callback<void(std::string_view)> mOnHyperlinksClick;
  Callback<void()> mNotHyperlinksClick;
  std::vector<HyperlinksInfo> mHyperlinksInfos;
  Color mNormalColor;
  bool mNormalColorSaved = false;
  Ref<Material> OstrelFontMaterial;
  OstrelFontStyles OstrelFontStyle = OstrelFontStyles::Normal;
  OstrelTextAlignmentOptions OstrelAlignment = OstrelTextAlignmentOptions::TopLeft;
};

/// Scripts call these as the widget's own.
class OstrelTextExtends {
  OSTREL_STATIC_CLASS(OstrelTextExtends, "")

 public:
  /// A width of 0 only switches the outline off.
  static void SetGlow(OstrelText& text, uint8_t r, uint8_t g, uint8_t b, int lineWidth);
  /// Only the colour.
  static void SetGlow(OstrelText& text, uint8_t r, uint8_t g, uint8_t b);
};

}  // namespace ostrel::ui
