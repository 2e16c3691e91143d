/*
 * Gives scripts one set of property names for text widgets and keeps the widgets' texts in step
 * with the language lookup. A widget that joins through Follow is held weakly in one list;
 * SetOnAwake stores a new lookup and then runs the update of each listed widget that still exists.
 * Destroyed widgets are swept out along the way, so none has to sign off.
 */
#include "ui/text/text_interface.h"

#include <algorithm>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

// The accessors are virtual, so one description serves every implementing widget. A missing
// OstrelTextStr is passed on as empty text.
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

// An id for which the lookup returns nothing also gives empty text, so callers cannot tell it from
// an empty translation.
std::string LanguageTextUtils::GetLanguageText(std::string_view id) {
  return id.empty() ? "" : ON_AWAKE(id).value_or("");
}

namespace {

// The weak reference keeps no widget alive by being listed.
struct Follower {
  Weak<engine::Component> widget;
  void (*update)(engine::Component&);
};

// Built on the first call, so the list is ready whatever the order in which static objects start
// up.
std::vector<Follower>& Followers() {
  static std::vector<Follower> followers;
  return followers;
}

void ForgetDestroyed() {
  std::erase_if(Followers(), [](const Follower& follower) { return !follower.widget; });
}

}  // namespace

void LanguageTextUtils::Follow(engine::Component& widget, void (*update)(engine::Component&)) {
  auto& followers = Followers();
  // Amortised: the list is swept whenever it has doubled since the last sweep.
  static size_t swept = 64;
  if (followers.size() >= swept) {
    ForgetDestroyed();
    // With 50 survivors the next sweep comes at 100 entries, with 10 at 64.
    swept = std::max<size_t>(64, followers.size() * 2);
  }
  followers.push_back({Weak<engine::Component>(&widget), update});
}

void LanguageTextUtils::SetOnAwake(Lookup lookup) {
  // Stored before the updates run, as they are to read the new lookup.
  ON_AWAKE = std::move(lookup);
  ForgetDestroyed();
  // From a copy: a hook may create texts, which join the list.
  const std::vector<Follower> followers = Followers();
  for (const Follower& follower : followers) {
    // Tested again here, since an earlier update may have destroyed this widget.
    if (follower.widget) engine::Guarded([&] { follower.update(*follower.widget); });
  }
}

// A script that assigns ON_AWAKE goes through SetOnAwake, and so refreshes the listed texts too.
void LanguageTextUtils::Describe(TypeBuilder<LanguageTextUtils>& type) {
  type.StaticProperty(
          "ON_AWAKE", [] { return ON_AWAKE; }, [](Lookup lookup) { SetOnAwake(std::move(lookup)); })
      .StaticMethod("GetLanguageText",
                    [](const OptionalText& id) { return GetLanguageText(id.value_or("")); });
}

}  // namespace ostrel::ui
