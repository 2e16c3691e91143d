#include "ui/text/text_interface.h"

#include "engine/render/material.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

void IOstrelText::Describe(TypeBuilder<IOstrelText>& type) {
  type.Property("OstrelFontSize", &Self::GetOstrelFontSize, &Self::SetOstrelFontSize)
      .Property("OstrelResizeTextMinSize", &Self::GetOstrelResizeTextMinSize,
                &Self::SetOstrelResizeTextMinSize)
      .Property("OstrelResizeTextMaxSize", &Self::GetOstrelResizeTextMaxSize,
                &Self::SetOstrelResizeTextMaxSize)
      .Property("OstrelLineWidthAndHeight", &Self::GetOstrelLineWidthAndHeight,
                &Self::SetOstrelLineWidthAndHeight)
      .Property("OstrelColor", &Self::GetOstrelColor, &Self::SetOstrelColor)
      .Property("OstrelGlowColor", &Self::GetOstrelGlowColor, &Self::SetOstrelGlowColor)
      .Property("OstrelTopColor", &Self::GetOstrelTopColor, &Self::SetOstrelTopColor)
      .Property("OstrelBottomColor", &Self::GetOstrelBottomColor, &Self::SetOstrelBottomColor)
      .Property("OstrelResizeTextForBestFit", &Self::GetOstrelResizeTextForBestFit,
                &Self::SetOstrelResizeTextForBestFit)
      .Property("OstrelBOutLine", &Self::GetOstrelBOutLine, &Self::SetOstrelBOutLine)
      .Property("OstrelBGradient", &Self::GetOstrelBGradient, &Self::SetOstrelBGradient)
      .Property(
          "OstrelTextStr", &Self::GetOstrelTextStr,
          [](Self& self, const OptionalText& text) { self.SetOstrelTextStr(text.value_or("")); })
      .Property("OstrelFontMaterial", &Self::GetOstrelFontMaterial, &Self::SetOstrelFontMaterial)
      .Property("OstrelFontStyle", &Self::GetOstrelFontStyle, &Self::SetOstrelFontStyle)
      .Property("OstrelAlignment", &Self::GetOstrelAlignment, &Self::SetOstrelAlignment);
}

std::string LanguageTextUtils::GetLanguageText(std::string_view id) {
  return id.empty() ? "" : ON_AWAKE(id).value_or("");
}

void LanguageTextUtils::Describe(TypeBuilder<LanguageTextUtils>& type) {
  type.StaticField("ON_AWAKE", &ON_AWAKE)
      .StaticMethod("GetLanguageText",
                    [](const OptionalText& id) { return GetLanguageText(id.value_or("")); });
}

}  // namespace ostrel::ui
