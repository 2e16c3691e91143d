/*
 * Points resource loading at the files of the chosen language. Init is the entry: it stores the
 * language in the launch record, replaces the shared Localization object and hooks
 * GetHotfixFilePath into AbManager. For a language other than the default it then loads a table,
 * from which TakeTable fills a map and hooks GetLangPath into ResourceManager. The record's
 * settings decide which root and which path are used. The Describe functions expose the same
 * members to scripts.
 */
#include "ui/localization/localization.h"

#include <algorithm>

#include "host/launcher.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"

namespace ostrel::ui {
namespace {

using resources::AbManager;
using resources::ResourceManager;

bool ContainsIgnoreCase(const std::vector<std::string>& langs, std::string_view lang) {
  return std::ranges::any_of(langs, [&](const auto& one) { return EqualsIgnoreCase(one, lang); });
}

// Works on its own copy, so the record's list stays whole. The match is exact: {"zh-CN", "en"}
// becomes {"en"}, while a "zh-cn" entry stays.
std::vector<std::string> WithoutDefault(std::vector<std::string> langs) {
  const auto found = std::ranges::find(langs, LocalizationConfigration::LANG_ZH_CN);
  if (found != langs.end()) langs.erase(found);
  return langs;
}

}  // namespace

Ref<LocalizationConfigration> LocalizationConfigration::GetInstance() {
  // A lookup that finds nothing leaves the cache null, so a later call asks the launcher again.
  if (!INSTANCE) INSTANCE = host::Launcher::GetConfigration<LocalizationConfigration>(KEY);
  return INSTANCE;
}

bool LocalizationConfigration::IsIncludedInApp(std::string_view lang) const {
  return ContainsIgnoreCase(appInternalLangs, lang);
}

bool LocalizationConfigration::IsSupport(std::string_view lang) const {
  return ContainsIgnoreCase(langs, lang);
}

std::vector<std::string> LocalizationConfigration::LangsNoDefault() const {
  return WithoutDefault(langs);
}

std::vector<std::string> LocalizationConfigration::AppInternalLangsNoDefault() const {
  return WithoutDefault(appInternalLangs);
}

std::string LocalizationConfigration::ToString() const {
  // The doubled braces are fmt's escape for literal ones.
  return fmt::format(
      "LocalizationConfigration{{usedLang='{}', langs size={}, appInternalLangs size={}}}",
      usedLang, langs.size(), appInternalLangs.size());
}

void LocalizationConfigration::Describe(TypeBuilder<LocalizationConfigration>& type) {
  // The attribute carries the same KEY that GetInstance passes to the launcher.
  type.Attribute(New<host::LaunchConfigrationAttribute>("多语言", std::string(KEY)))
      .Constructor<>()
      .Constant("KEY", KEY)
      .Constant("LANG_ZH_CN", LANG_ZH_CN)
      .Field("usedLang", &Self::usedLang)
      .Field("langs", &Self::langs)
      .Field("appInternalLangs", &Self::appInternalLangs)
      // Reading it finds the record as GetInstance does, which caches it; a script may put its own
      // record in its place, or none, which makes the next reading look again.
      .StaticProperty("INSTANCE", &GetInstance,
                      [](Ref<LocalizationConfigration> record) { INSTANCE = std::move(record); })
      .StaticMethod("GetInstance", &GetInstance)
      .StaticProperty("DefaultLang", &GetDefaultLang)
      .StaticMethod("IsDefaultLang", &IsDefaultLang)
      .Property("IsUseDefaultLang", &Self::IsUseDefaultLang)
      .Property("IsUseIncludedInApp", &Self::IsUseIncludedInApp)
      .Property("LangsStr", &Self::GetLangsStr, &Self::SetLangsStr)
      .Property("AppInternalLangsStr", &Self::GetAppInternalLangsStr, &Self::SetAppInternalLangsStr)
      .Method("IsIncludedInApp", &Self::IsIncludedInApp)
      .Method("IsSupport", &Self::IsSupport)
      .Method("LangsNoDefault", &Self::LangsNoDefault)
      .Method("AppInternalLangsNoDefault", &Self::AppInternalLangsNoDefault);
}

void LocalizationData::Entry::Describe(TypeBuilder<Entry>& type) {
  type.Constructor<>().Field("k", &Entry::k).Field("v", &Entry::v);
}

void LocalizationData::Describe(TypeBuilder<LocalizationData>& type) {
  type.Constructor<>().Field("assets", &Self::assets);
}

void Localization::Init(std::string_view lang, Callback<void()> callback) {
  const Ref<LocalizationConfigration> record = LocalizationConfigration::GetInstance();
  // Thrown before anything is changed, so the earlier instance, its table and its hooks stay in
  // force.
  if (!record) Throw(ErrorKind::InvalidOperation, "the launch has no \"Localization\" record");
  // With its table emptied, the old instance gives back each path unchanged if it is still asked
  // while the new table loads.
  if (Instance) Instance->Destroy();
  // Must come before the IsUse... calls below, which judge the language by usedLang.
  record->usedLang = lang;
  const Ref<Localization> instance = Instance = New<Localization>();

  // Set before the hook is bound, since GetHotfixFilePath picks its root by it.
  instance->mLangInApp = record->IsUseIncludedInApp();
  AbManager::GetFileHotfixPath = Bind(instance.Get(), &Localization::GetHotfixFilePath);

  if (!record->IsUseDefaultLang()) return instance->LoadTable(lang, std::move(callback));
  // The default language has no table; taking null removes the asset path hook that an earlier
  // language may have left.
  instance->TakeTable(nullptr);
  callback();
}

void Localization::LoadTable(std::string_view lang, Callback<void()> callback) {
  // The whole path is lowered, language included: "en-US" gives "langs/en-us/localizationdata".
  const std::string path =
      ToLower(fmt::format("{}/{}/{}", LANGS_ROOT_FOLDER, lang, LOCALIZATION_DATA_FILE));
  ResourceManager::Instance().LoadObject(
      path,
      [self = Ref(this), callback](const Ref<StageObject>& asset, const auto&) {
        // The answer to an Init that has been replaced must leave the hook of the later one alone.
        if (Instance == self) self->TakeTable(asset);
        // Called even when this Init has been replaced or the load has failed, so a caller waiting
        // for it is not left hanging.
        callback();
      },
      false);
}

void Localization::TakeTable(const Ref<StageObject>& asset) {
  if (const auto table = Cast<LocalizationData>(asset)) {
    mData.reserve(table->assets.size());
    for (const Ref<LocalizationData::Entry>& entry : table->assets) {
      // Keys that differ only in case fall together, and the last one wins. The value keeps its
      // case.
      if (entry) mData[ToLower(entry->k)] = entry->v;
    }
  }
  auto& hook = ResourceManager::Instance().GetAssetRawPath;
  // Dropped first, so that without an asset no hook of an earlier language remains.
  hook.Reset();
  if (asset) hook = Bind(this, &Localization::GetLangPath);
}

std::string Localization::GetHotfixFilePath(std::string_view path) const {
  // RESROOT ends in "/" already; the doubled one does no harm, and scripts see it.
  return fmt::format("{}/{}/{}", mLangInApp ? AbManager::GetRESROOT() : LANG_RESROOT.value_or(""),
                     AbManager::AB_FOLDER, path);
}

std::string Localization::GetLangPath(std::string_view path) const {
  // Lowered to match the keys that TakeTable stores: an entry for "UI/Logo.png" also answers
  // "ui/logo.PNG".
  const auto found = mData.find(ToLower(path));
  return found == mData.end() ? std::string(path) : found->second;
}

void Localization::Describe(TypeBuilder<Localization>& type) {
  type.Constant("LANGS_ROOT_FOLDER", LANGS_ROOT_FOLDER)
      .Constant("LOCALIZATION_DATA_FILE", LOCALIZATION_DATA_FILE)
      .StaticField("Instance", &Instance)
      .StaticField("DynamicPath", &DynamicPath)
      .StaticField("LANG_RESROOT", &LANG_RESROOT)
      .StaticProperty("Conf", &LocalizationConfigration::GetInstance)
      .StaticMethod("Init", &Init)
      .Defaults(Value())
      .Method("GetHotfixFilePath", &Self::GetHotfixFilePath)
      .Method("GetLangPath", &Self::GetLangPath)
      .Method("Destroy", &Self::Destroy);
}

}  // namespace ostrel::ui
