#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.h"
#include "base/text.h"
#include "engine/assets/asset.h"
#include "host/launch_records.h"

namespace ostrel::ui {

/// The launch record with the language settings.
class LocalizationConfigration final : public host::LaunchConfigrationObject {
  OSTREL_CLASS(LocalizationConfigration, host::LaunchConfigrationObject, "")

 public:
  static constexpr std::string_view KEY = "Localization";
  static constexpr std::string_view LANG_ZH_CN = "zh-CN";

  std::string usedLang{LANG_ZH_CN};
  std::vector<std::string> langs{std::string(LANG_ZH_CN)};
  /// Those that are packed in the app.
  std::vector<std::string> appInternalLangs{std::string(LANG_ZH_CN)};

  /// The launcher's; none while it has none.
  static Ref<LocalizationConfigration> GetInstance();
  static std::string_view GetDefaultLang() { return LANG_ZH_CN; }
  /// Only "zh-CN" and "zh-cn", although the lists are searched without regard to case.
  static bool IsDefaultLang(std::string_view lang) { return lang == LANG_ZH_CN || lang == "zh-cn"; }

  bool IsUseDefaultLang() const { return IsDefaultLang(usedLang); }
  bool IsIncludedInApp(std::string_view lang) const;
  bool IsUseIncludedInApp() const { return IsIncludedInApp(usedLang); }
  bool IsSupport(std::string_view lang) const;

  /// Without the first "zh-CN".
  std::vector<std::string> LangsNoDefault() const;
  std::vector<std::string> AppInternalLangsNoDefault() const;

  /// Joined by ",".
  std::string GetLangsStr() const { return Join(langs, ","); }
  void SetLangsStr(std::string_view text) { langs = Split(text, ",", SplitMode::DropEmpty); }
  std::string GetAppInternalLangsStr() const { return Join(appInternalLangs, ","); }
  void SetAppInternalLangsStr(std::string_view text) {
    appInternalLangs = Split(text, ",", SplitMode::DropEmpty);
  }

  std::string ToString() const override;

 private:
  static inline Ref<LocalizationConfigration> INSTANCE;
};

/// A language's table of asset paths, at "Langs/<language>/LocalizationData".
class LocalizationData final : public DataAsset {
  OSTREL_CLASS(LocalizationData, DataAsset, "")

 public:
  class Entry final : public Object {
    OSTREL_CLASS(Entry, Object, "LocalizationData")

   public:
    /// The path that the game asks for, and the one to load in its place.
    std::string k;
    std::string v;
  };

  std::vector<Ref<Entry>> assets;
};

/// Makes the resources follow the language: bundle files come from its root, and asset paths go
/// through its table.
class Localization final : public Object {
  OSTREL_CLASS(Localization, Object, "")

 public:
  static constexpr std::string_view LANGS_ROOT_FOLDER = "Langs";
  static constexpr std::string_view LOCALIZATION_DATA_FILE = "LocalizationData";

  static inline Ref<Localization> Instance;
  /// Only kept for scripts.
  static inline OptionalText DynamicPath;
  /// Where the bundles of the languages that are not packed in the app are; scripts set it.
  static inline OptionalText LANG_RESROOT;

  /// Replaces the instance and its hooks. It calls back before it returns for the default language,
  /// and otherwise once the table has loaded or failed to. A launch without the record is an
  /// InvalidOperation error.
  static void Init(std::string_view lang, Callback<void()> callback);

  std::string GetHotfixFilePath(std::string_view path) const;
  /// The path itself when the table lacks it. Case is ignored.
  std::string GetLangPath(std::string_view path) const;
  /// Drops the table.
  void Destroy() { mData = {}; }

 private:
  void LoadTable(std::string_view lang, Callback<void()> callback);
  void TakeTable(const Ref<StageObject>& asset);

  bool mLangInApp = true;
  /// By the path in lower case.
  TextMap<std::string> mData;
};

}  // namespace ostrel::ui
