#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/ordered_map.h"
#include "engine/scene/behaviour.h"
#include "sdk_infra/text/text_code.h"

namespace ostrel::sdk_infra {

enum class TovinLangEnum {
  zh_CN = 101,
  zh_TW,
  zh_MO,
  zh_HK,
  zh_SG,
  en,
  fr,
  ja,
  ko,
  ru,
  vi,
  de,
  pt,
  th,
  es,
  id,
};
OSTREL_ENUM(TovinLangEnum, "TovinSpace", zh_CN, zh_TW, zh_MO, zh_HK, zh_SG, en, fr, ja, ko, ru, vi,
            de, pt, th, es, id)

struct TovinLangCode {
  static constexpr const char *zh_CN = "zh-CN", *zh_TW = "zh-TW", *zh_MO = "zh-MO",
                              *zh_HK = "zh-HK", *zh_SG = "zh-SG", *en = "en", *fr = "fr",
                              *ja = "ja", *ko = "ko", *ru = "ru", *vi = "vi", *de = "de",
                              *pt = "pt", *th = "th", *es = "es", *id = "id";

  static const OrderedMap<TovinLangEnum, std::string>& GetLangCodeMap();
  /// Unless strict, the case of the letters does not count.
  static bool IsValid(std::string_view language, bool strict);
  /// Eight device languages have a code of their own; all others get "zh-CN".
  static std::string GetSystemLanguage();
};

/// The SDK's text table, which has nothing to do with the game's localization.
class TovinLocalizationManager final : public Behaviour {
  OSTREL_CLASS(TovinLocalizationManager, Behaviour, "TovinSpace")

 public:
  static constexpr const char* CACHE_LANGUAGE = "Tovin_Language_Code";

  /// The first call loads the table.
  static Weak<TovinLocalizationManager> GetInstance();

  /// The key itself when the table lacks it.
  static std::string GetLocalText(std::string_view key);
  /// The stored choice, or else the launch language, or else that of the device.
  static std::string GetLanguage();
  /// The language that the game launches in, which the SDK speaks until one is chosen. It is kept
  /// in memory only, so that a guess never passes for the player's choice; an invalid code is
  /// ignored.
  static void SetLaunchLanguage(std::string_view language);
  /// A code that is not valid is ignored.
  static void SetLanguage(std::string_view language);
  static void OnUpdateLanguage();
  static bool IsConfiged(const Json& localConfig, std::string_view language);

 protected:
  void Awake() override { OnUpdateLanguage(); }
};

}  // namespace ostrel::sdk_infra
