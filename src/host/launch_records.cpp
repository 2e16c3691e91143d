/*
 * Indexes the launch records of a package and describes the record classes to the reflection
 * system. Each lookup first calls CheckInit, which on its first run fills two maps from the list:
 * one by the record's key, one by its class name. Where records compete for an entry, the first in
 * the list wins. The settings classes are described with a display name and a suggested key.
 */
#include "host/launch_records.h"

#include <utility>

#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::host {

Ref<ILaunchConfigration> LaunchConfigrationPakcage::GetConfigration(std::string_view key) {
  CheckInit();
  const auto* record = configrationMap.Find(key);
  return record ? *record : nullptr;
}

// True means that a record has the key, not that it is of the class a caller wants.
bool LaunchConfigrationPakcage::ContainsConfigration(std::string_view key) {
  CheckInit();
  return configrationMap.Contains(key);
}

// The class name has to match exactly: a record of a derived class is indexed under its own name
// and is not found here.
Ref<LaunchConfigrationObject> LaunchConfigrationPakcage::FirstOfClass(std::string_view className) {
  CheckInit();
  const auto* record = configrationTypeMap.Find(className);
  return record ? *record : nullptr;
}

void LaunchConfigrationPakcage::CheckInit() {
  // Set before the work, so a lookup from a script that receives the log below returns at once,
  // with the index as far as it has come, and does not start a second pass.
  if (std::exchange(init, true)) return;
  // A copy, since the log's sink may be a script.
  for (const auto records = configrations; const auto& record : records) {
    if (!record) continue;
    const std::string& className = record->GetType().Name();
    if (!configrationTypeMap.Contains(className)) configrationTypeMap.Add(className, record);

    const std::string key = record->GetKey();
    // Two records named "net" keep the first and log the second. Of several with no name, the
    // first is found under the empty key and the rest are passed over without a log.
    if (!configrationMap.Contains(key)) {
      configrationMap.Add(key, record);
    } else if (!key.empty()) {
      Log::Error("two launch records have the key " + key);
    }
  }
}

std::string RemotePackageConfigration::ToString() const {
  return "[RemotePackageConfigration] 远程资源地址cdn:" + GetRemoteUrl() +
         ",远程资源版本号:" + GetRemoteVersion();
}

void ILaunchConfigration::Describe(TypeBuilder<ILaunchConfigration>& type) {
  type.Property("Key", &ILaunchConfigration::GetKey);
}

void LaunchConfigrationObject::Describe(TypeBuilder<LaunchConfigrationObject>& type) {
  type.Implements<ILaunchConfigration>();
}

void LaunchConfigrationAttribute::Describe(TypeBuilder<LaunchConfigrationAttribute>& type) {
  type.Field("DisplayName", &Self::DisplayName).Field("Key", &Self::Key);
}

void LaunchConfigrationPakcage::Describe(TypeBuilder<LaunchConfigrationPakcage>& type) {
  // GetConfigration is overloaded, also by templates, so a lambda picks the lookup by key.
  type.Field("configrations", &Self::configrations)
      .Method("GetConfigration",
              [](Self& self, std::string_view key) { return self.GetConfigration(key); })
      .Method("ContainsConfigration", &Self::ContainsConfigration);
}

void NetConfigration::Describe(TypeBuilder<NetConfigration>& type) {
  // The "net" here is only a suggestion. A lookup goes by the record's own name, so a record named
  // "net2" is not found under "net".
  type.Attribute(New<LaunchConfigrationAttribute>("网络", "net"))
      .Field("isNormalTcp", &Self::isNormalTcp)
      .Field("isNormalHttp", &Self::isNormalHttp)
      .Field("connectDebug", &Self::connectDebug)
      .Field("showPbMsg", &Self::showPbMsg)
      .Field("scramblerMask", &Self::scramblerMask)
      .Field("scramblerAddends", &Self::scramblerAddends);
}

void ResConfigration::Describe(TypeBuilder<ResConfigration>& type) {
  type.Attribute(New<LaunchConfigrationAttribute>("资源管理", "res"))
      .Field("loadType", &Self::loadType)
      .Field("abLoadType", &Self::abLoadType)
      .Field("loadDelay", &Self::loadDelay)
      .Field("asyncInitResourceManager", &Self::asyncInitResourceManager)
      .Field("showResourceLog", &Self::showResourceLog)
      .Field("assetBundleOffset", &Self::assetBundleOffset);
}

void GameConfigration::Describe(TypeBuilder<GameConfigration>& type) {
  type.Attribute(New<LaunchConfigrationAttribute>("游戏内配置", "game"))
      .Field("showGuide", &Self::showGuide)
      .Field("isQspDenyWordCheck", &Self::isQspDenyWordCheck)
      .Field("verifyBattleVersion", &Self::verifyBattleVersion)
      .Field("isTestFight", &Self::isTestFight)
      .Field("showFightLog", &Self::showFightLog)
      .Field("showAllServer", &Self::showAllServer)
      .Field("isGoogle", &Self::isGoogle)
      .Field("hotfixMod", &Self::hotfixMod)
      .Field("hotfixUrl", &Self::hotfixUrl)
      .Field("isForceIsDebug", &Self::isForceIsDebug);
}

void SDKConfigration::Describe(TypeBuilder<SDKConfigration>& type) {
  type.Attribute(New<LaunchConfigrationAttribute>("tovin sdk", "tovin_sdk"))
      .Field("domain", &Self::domain)
      .Field("channelId", &Self::channelId)
      .Field("isLandscape", &Self::isLandscape)
      // A vendor's key, which nothing here reads; scripts have no use for it.
      .Field("attribution_appkey", &Self::attribution_appkey)
      .Hidden()
      .Field("mini_game_version", &Self::mini_game_version)
      .Field("tallyoDomain", &Self::tallyoDomain)
      .Field("tallyoId", &Self::tallyoId);
}

// The property setters write the _SDK pair, while the getters prefer the record's own pair if it
// is complete. With _RemoteUrl set and _RemoteVersion empty, both getters give the _SDK values;
// with both set, a value written through RemoteUrl does not show.
void RemotePackageConfigration::Describe(TypeBuilder<RemotePackageConfigration>& type) {
  type.Attribute(New<LaunchConfigrationAttribute>("远程资源加载", "remote_package"))
      .Field("Enable", &Self::Enable)
      .Field("SaveToDisk", &Self::SaveToDisk)
      .Field("UseWWWRequest", &Self::UseWWWRequest)
      .Field("UseRemoteConfig", &Self::UseRemoteConfig)
      .Field("UseRemoteManifest", &Self::UseRemoteManifest)
      .Field("CacheVersionFiles", &Self::CacheVersionFiles)
      .Field("_RemoteUrl", &Self::_RemoteUrl)
      .Field("_RemoteVersion", &Self::_RemoteVersion)
      .Field("_SDKRemoteUrl", &Self::_SDKRemoteUrl)
      .Field("_SDKRemoteVersion", &Self::_SDKRemoteVersion)
      .Property("RemoteUrl", &Self::GetRemoteUrl, &Self::SetRemoteUrl)
      .Property("RemoteVersion", &Self::GetRemoteVersion, &Self::SetRemoteVersion);
}

}  // namespace ostrel::host
