/*
 * Looks up the SDK's texts by key in one flat map that holds a single language at a time.
 * OnUpdateLanguage fills the map from a JSON resource, for the language that GetLanguage settles
 * on, so a new language shows only after a reload. Awake does the first load when GetInstance
 * makes the component; until a load, GetLocalText finds the map empty and returns the keys.
 * SetLanguage stores a choice and reloads, whereas SetLaunchLanguage only sets a fallback in
 * memory.
 */
#include "sdk_infra/text/localization.h"

#include <algorithm>
#include <mutex>

#include "base/text.h"
#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk_infra/named_node.h"

namespace ostrel::sdk_infra {
namespace {

constexpr const char* kTablePath = "TovinSDK/Localization/Localization";

struct LaunchLanguage {
  std::mutex lock;
  std::string code;
};

// Allocated once and never freed, so it stays valid even for calls made while static objects are
// destroyed at exit.
LaunchLanguage& launchLanguage() {
  static auto& language = *new LaunchLanguage;
  return language;
}

TextMap<std::string>& localizationTexts() {
  static auto& texts = *new TextMap<std::string>;
  return texts;
}

Json LoadTable() {
  const Ref<TextAsset> asset = Resources::Load<TextAsset>(kTablePath);
  if (!asset) Throw(ErrorKind::Io, fmt::format("the resource {} is missing", kTablePath));
  return Json::Parse(asset->GetText());
}

}  // namespace

const OrderedMap<TovinLangEnum, std::string>& TovinLangCode::GetLangCodeMap() {
  static const auto& codes = *[] {
    auto* map = new OrderedMap<TovinLangEnum, std::string>;
    int number = static_cast<int>(TovinLangEnum::zh_CN);
    // The order has to be that of TovinLangEnum, because the numbers are counted up from 101: en,
    // the sixth, gets 106.
    for (const char* code :
         {zh_CN, zh_TW, zh_MO, zh_HK, zh_SG, en, fr, ja, ko, ru, vi, de, pt, th, es, id}) {
      map->Add(static_cast<TovinLangEnum>(number++), code);
    }
    return map;
  }();
  return codes;
}

bool TovinLangCode::IsValid(std::string_view language, bool strict) {
  return std::ranges::any_of(GetLangCodeMap(), [&](const auto& entry) {
    return strict ? entry.second == language : EqualsIgnoreCase(entry.second, language);
  });
}

std::string TovinLangCode::GetSystemLanguage() {
  const std::string locale = Device::GetLanguage();
  if (locale == "zh_TW" || locale == "zh_HK" || locale == "zh_MO") return zh_TW;
  // Only the part before the underscore counts: "en_US" gives "en". "pt_BR" matches none of these
  // and so gets "zh-CN".
  for (const char* code : {en, fr, de, ja, ko, ru, vi}) {
    if (SplitViews(locale, "_")[0] == code) return code;
  }
  return zh_CN;
}

Weak<TovinLocalizationManager> TovinLocalizationManager::GetInstance() {
  return ComponentOnNamedNode<TovinLocalizationManager>("(tovinsdk_localization)");
}

std::string TovinLocalizationManager::GetLocalText(std::string_view key) {
  const auto found = localizationTexts().find(key);
  return key.empty() || found == localizationTexts().end() ? std::string(key) : found->second;
}

std::string TovinLocalizationManager::GetLanguage() {
  if (Preferences::HasKey(CACHE_LANGUAGE)) return Preferences::GetString(CACHE_LANGUAGE);
  LaunchLanguage& launch = launchLanguage();
  const std::lock_guard lock(launch.lock);
  return launch.code.empty() ? TovinLangCode::GetSystemLanguage() : launch.code;
}

void TovinLocalizationManager::SetLaunchLanguage(std::string_view language) {
  if (!TovinLangCode::IsValid(language, true)) return;
  LaunchLanguage& launch = launchLanguage();
  const std::lock_guard lock(launch.lock);
  // The texts are not reloaded here, so a table that is already loaded keeps its language until
  // the next OnUpdateLanguage.
  launch.code = language;
}

void TovinLocalizationManager::SetLanguage(std::string_view language) {
  if (!TovinLangCode::IsValid(language, false)) return;
  // Stored before the reload, since OnUpdateLanguage asks GetLanguage, which looks at this entry
  // first.
  Preferences::SetString(CACHE_LANGUAGE, language);
  Guarded(Preferences::Save);
  OnUpdateLanguage();
}

void TovinLocalizationManager::OnUpdateLanguage() {
  // Cleared ahead of the guarded part: when the table cannot be loaded, the map stays empty and
  // lookups return their keys.
  localizationTexts().clear();
  Guarded([] {
    const Json table = LoadTable();
    std::string language = GetLanguage();
    if (!IsConfiged(table, language)) {
      Console::LogError(
          "系统语言或设置的语言为Localization."
          "son文件中未配置的语种，将使用default配置！请检查配置文件。");
      Console::LogError("请参阅文档：docs/sdk-panels.md");
      language = "default";
    }
    // The table goes from key to language to text: of {"EXIT": {"en": "Quit", "default":
    // "Leave"}}, the language "en" keeps only EXIT with "Quit".
    for (const auto& [code, texts] : table.Members()) {
      localizationTexts().insert_or_assign(code, texts.At(language).Text());
    }
  });
}

// A single key with a text in the language is enough for true.
bool TovinLocalizationManager::IsConfiged(const Json& localConfig, std::string_view language) {
  return std::ranges::any_of(localConfig.Members(),
                             [&](const Json::Member& code) { return code.value.Has(language); });
}

void TovinLocalizationManager::Describe(TypeBuilder<TovinLocalizationManager>& type) {
  type.Hidden();
}

}  // namespace ostrel::sdk_infra
