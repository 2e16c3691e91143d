#pragma once

#include <string>
#include <string_view>

#include "base/text.h"
#include "engine/math/color.h"
#include "reflect/callback.h"

namespace ostrel::engine {
class Component;
class Material;
}  // namespace ostrel::engine

namespace ostrel::ui {

/// A set of flags.
enum class OstrelFontStyles {
  Normal = 0,
  Bold = 1,
  Italic = 2,
  Underline = 4,
  LowerCase = 8,
  UpperCase = 16,
  SmallCaps = 32,
  Strikethrough = 64,
  Superscript = 128,
  Subscript = 256,
  Highlight = 512,
};
OSTREL_ENUM(OstrelFontStyles, "", Normal, Bold, Italic, Underline, LowerCase, UpperCase, SmallCaps,
            Strikethrough, Superscript, Subscript, Highlight)

/// A vertical part (256 and up) added to a horizontal one.
enum class OstrelTextAlignmentOptions {
  TopLeft = 257,
  Top = 258,
  TopRight = 260,
  TopJustified = 264,
  TopFlush = 272,
  TopGeoAligned = 288,
  Left = 513,
  Center = 514,
  Right = 516,
  Justified = 520,
  Flush = 528,
  CenterGeoAligned = 544,
  BottomLeft = 1025,
  Bottom = 1026,
  BottomRight = 1028,
  BottomJustified = 1032,
  BottomFlush = 1040,
  BottomGeoAligned = 1056,
  BaselineLeft = 2049,
  Baseline = 2050,
  BaselineRight = 2052,
  BaselineJustified = 2056,
  BaselineFlush = 2064,
  BaselineGeoAligned = 2080,
  MidlineLeft = 4097,
  Midline = 4098,
  MidlineRight = 4100,
  MidlineJustified = 4104,
  MidlineFlush = 4112,
  MidlineGeoAligned = 4128,
  CaplineLeft = 8193,
  Capline = 8194,
  CaplineRight = 8196,
  CaplineJustified = 8200,
  CaplineFlush = 8208,
  CaplineGeoAligned = 8224,
};
OSTREL_ENUM(OstrelTextAlignmentOptions, "", TopLeft, Top, TopRight, TopJustified, TopFlush,
            TopGeoAligned, Left, Center, Right, Justified, Flush, CenterGeoAligned, BottomLeft,
            Bottom, BottomRight, BottomJustified, BottomFlush, BottomGeoAligned, BaselineLeft,
            Baseline, BaselineRight, BaselineJustified, BaselineFlush, BaselineGeoAligned,
            MidlineLeft, Midline, MidlineRight, MidlineJustified, MidlineFlush, MidlineGeoAligned,
            CaplineLeft, Capline, CaplineRight, CaplineJustified, CaplineFlush, CaplineGeoAligned)

/// What lets scripts and buttons treat OstrelText and OstrelGlyphText alike.
class IOstrelText {
  OSTREL_INTERFACE(IOstrelText, "")

 public:
  virtual int GetOstrelFontSize() const = 0;
  virtual void SetOstrelFontSize(int value) = 0;
  virtual int GetOstrelResizeTextMinSize() const = 0;
  virtual void SetOstrelResizeTextMinSize(int value) = 0;
  virtual int GetOstrelResizeTextMaxSize() const = 0;
  virtual void SetOstrelResizeTextMaxSize(int value) = 0;
  virtual int GetOstrelLineWidthAndHeight() const = 0;
  virtual void SetOstrelLineWidthAndHeight(int value) = 0;
  virtual Color GetOstrelColor() const = 0;
  virtual void SetOstrelColor(Color value) = 0;
  virtual Color GetOstrelGlowColor() const = 0;
  virtual void SetOstrelGlowColor(Color value) = 0;
  virtual Color GetOstrelTopColor() const = 0;
  virtual void SetOstrelTopColor(Color value) = 0;
  virtual Color GetOstrelBottomColor() const = 0;
  virtual void SetOstrelBottomColor(Color value) = 0;
  virtual bool GetOstrelResizeTextForBestFit() const = 0;
  virtual void SetOstrelResizeTextForBestFit(bool value) = 0;
  virtual bool GetOstrelBOutLine() const = 0;
  virtual void SetOstrelBOutLine(bool value) = 0;
  virtual bool GetOstrelBGradient() const = 0;
  virtual void SetOstrelBGradient(bool value) = 0;
  virtual std::string GetOstrelTextStr() const = 0;
  virtual void SetOstrelTextStr(std::string_view value) = 0;
  virtual Ref<Material> GetOstrelFontMaterial() = 0;
  virtual void SetOstrelFontMaterial(const Ref<Material>& value) = 0;
  virtual OstrelFontStyles GetOstrelFontStyle() const = 0;
  virtual void SetOstrelFontStyle(OstrelFontStyles value) = 0;
  virtual OstrelTextAlignmentOptions GetOstrelAlignment() const = 0;
  virtual void SetOstrelAlignment(OstrelTextAlignmentOptions value) = 0;
};

/// The language lookup of both text widgets.
class LanguageTextUtils {
  OSTREL_STATIC_CLASS(LanguageTextUtils, "")

 public:
  using Lookup = Callback<OptionalText(std::string_view)>;

  /// From a text id to the text to show; scripts set it, through SetOnAwake.
  static inline Lookup ON_AWAKE;
  /// Sets the hook and applies it at once to every text that woke with a language id before: those
  /// of the launch scene wake before any script runs. Set again, it applies the new texts.
  static void SetOnAwake(Lookup lookup);

  /// Empty for an empty id, and without the hook.
  static std::string GetLanguageText(std::string_view id);

  /// A text widget that woke with a language id; `update` is its UpdateLanguage.
  static void Follow(engine::Component& widget, void (*update)(engine::Component&));
};

/// Describes the three forms of a widget's SetColor: a colour, a vector, and channels up to 255.
template <auto setColor, class Widget>
void DescribeSetColor(TypeBuilder<Widget>& type) {
  type.Method("SetColor", setColor)
      .Method("SetColor", [](Widget& self, Vector4 v) { (self.*setColor)({v.x, v.y, v.z, v.w}); })
      .Method("SetColor", [](Widget& self, float r, float g, float b, float a) {
        (self.*setColor)({r / 255, g / 255, b / 255, a / 255});
      });
}

}  // namespace ostrel::ui
