/*
 * A glyph text that takes its words from a language id, types them out through a helper component,
 * and can wear a glow material made for it. Awake looks the text up and follows language changes,
 * each of which runs UpdateLanguage. SetGlow builds a material, puts it on the text and, for a
 * width other than 0, hands it over to be destroyed in OnDestroy.
 */
#include "ui/text/ostrel_glyph_text.h"

#include "core/log/log.h"
#include "engine/render/material.h"
#include "reflect/type_builder.h"
#include "ui/text/typewriter.h"

namespace ostrel::ui {

void OstrelGlyphText::TakeLanguageText() {
  std::string text = LanguageTextUtils::GetLanguageText(mLanguageId);
  // An id without a text keeps the present one. This goes round SetText, so the caller has to see
  // to the mesh.
  if (!text.empty()) text_ = std::move(text);
}

void OstrelGlyphText::UpdateLanguage() {
  TakeLanguageText();
  UpdateGeometry();
}

void OstrelGlyphText::TypeText(std::string_view content, float speed, Callback<void()> onComplete) {
  GetOrAddComponent<GlyphTextTypeText>()->SetText(content, speed, std::move(onComplete));
}

bool OstrelGlyphText::IsSkipTypeText() {
  return GetOrAddComponent<GlyphTextTypeText>()->IsSkippable();
}

void OstrelGlyphText::SkipTypeText() { GetOrAddComponent<GlyphTextTypeText>()->SkipTypeText(); }

// The fraction is dropped: a size of 18.5 reads as 18.
int OstrelGlyphText::GetOstrelFontSize() const { return Truncate<int>(GetFontSize()); }

int OstrelGlyphText::GetOstrelResizeTextMinSize() const { return Truncate<int>(GetFontSizeMin()); }

int OstrelGlyphText::GetOstrelResizeTextMaxSize() const { return Truncate<int>(GetFontSizeMax()); }

void OstrelGlyphText::SetOstrelFontMaterial(const Ref<Material>& value) {
  if (value) SetFontMaterial(value);
}

void OstrelGlyphText::Awake() {
  // Comes before the base's Awake, so that the base already starts with the language's text.
  TakeLanguageText();
  // Its id may be given later, so every one is followed.
  LanguageTextUtils::Follow(*this, [](Component& text) {
    auto& self = static_cast<OstrelGlyphText&>(text);
    if (!self.mLanguageId.empty()) self.UpdateLanguage();
  });
  GlyphText::Awake();
}

void OstrelGlyphText::OnDestroy() {
  if (!mLanguageId.empty()) SetText("");
  GlyphText::OnDestroy();
  Destroy(mCreateMaterial);
}

void OstrelGlyphText::Describe(TypeBuilder<OstrelGlyphText>& type) {
  type.Implements<IOstrelText>();
  type.Property("LanguageId", &Self::GetLanguageId, &Self::SetLanguageId).Stored();
  type.Property("CreateMaterial", &Self::GetCreateMaterial, &Self::SetCreateMaterial)
      .Method("UpdateLanguage", &Self::UpdateLanguage)
      .Method("TypeText", &Self::TypeText)
      .Defaults(0, Value())
      .Method("IsSkipTypeText", &Self::IsSkipTypeText)
      .Method("SkipTypeText", &Self::SkipTypeText)
      .Method("SetGlow", &OstrelGlyphTextExtends::SetGlow)
      .Defaults(OstrelGlyphTextExtends::kDefaultLineWidth);
  DescribeSetColor<&Self::SetColor>(type);
}

std::string OstrelGlyphTextExtends::GenerateMaterialKey(std::string_view manKey, uint8_t r,
                                                        uint8_t g, uint8_t b, int lineWidth) {
  // The key "a" with 255, 0, 16 and width 35 gives "a_255_0_16_35".
  return fmt::format(TemplateMaterialKey, manKey, r, g, b, lineWidth);
}

Ref<Material> OstrelGlyphTextExtends::GetMaterial(const Weak<OstrelGlyphText>& text, uint8_t r,
                                                  uint8_t g, uint8_t b, int lineWidth) {
  const Ref<Material> shared = text ? text->GetFontSharedMaterial() : nullptr;
  if (!shared || !shared->GetShader() || shared->GetShader()->GetName().empty()) return nullptr;

  // Only the shader and the main texture are carried over; other settings made on the shared
  // material are not.
  auto material = New<Material>(shared->GetShader());
  material->SetMainTexture(shared->GetMainTexture());
  // Width 0 means no glow: the colour is ignored and the count stays as it is.
  if (lineWidth == 0) {
    material->DisableKeyword("UNDERLAY_ON");
    return material;
  }
  material->EnableKeyword("UNDERLAY_ON");
  // The default width of 35 gives 0.35. The cast comes before the division, which in whole numbers
  // would give 0.
  material->SetFloat("_UnderlayDilate", static_cast<float>(lineWidth) / 100);
  material->SetColor("_UnderlayColor", Color32{r, g, b, 255}.ToColor());
  // The first number is that of the materials kept for reuse, and none are.
  core::Log::Info(
      fmt::format("[OstrelGlyphText]:  动态材质球数量({0}/{1}).", 0, ++Test_CreateCount));
  return material;
}

void OstrelGlyphTextExtends::SetGlow(OstrelGlyphText& text, uint8_t r, uint8_t g, uint8_t b,
                                     int lineWidth) {
  const Ref<Material> material = GetMaterial(&text, r, g, b, lineWidth);
  text.SetFontMaterial(material);
  if (lineWidth != 0) text.SetCreateMaterial(material);
}

void OstrelGlyphTextExtends::Describe(TypeBuilder<OstrelGlyphTextExtends>& type) {
  type.StaticField("Test_CreateCount", &Test_CreateCount)
      .StaticMethod("GenerateMaterialKey", &GenerateMaterialKey)
      .StaticMethod("GetMaterial", &GetMaterial)
      .StaticMethod("SetGlow", &SetGlow)
      .Defaults(kDefaultLineWidth);
}

}  // namespace ostrel::ui
