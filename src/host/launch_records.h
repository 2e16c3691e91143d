#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.h"
#include "engine/assets/asset.h"

// The settings that are authored with the launch scene. See docs/launch.md.

namespace ostrel::host {

class ILaunchConfigration {
  OSTREL_INTERFACE(ILaunchConfigration, "")

 public:
  virtual std::string GetKey() const = 0;
};

/// The base of every launch record. Its key is the name that its author gave it.
class LaunchConfigrationObject : public DataAsset, public ILaunchConfigration {
  OSTREL_CLASS(LaunchConfigrationObject, DataAsset, "")

 public:
  std::string GetKey() const override { return GetName(); }
};

/// Tells an editor what to call a record class, and which key to suggest for it.
///
///     type.Attribute(New<LaunchConfigrationAttribute>("网络", "net"));
class LaunchConfigrationAttribute final : public Object {
  OSTREL_CLASS(LaunchConfigrationAttribute, Object, "")

 public:
  explicit LaunchConfigrationAttribute(std::string displayName, std::string key = {})
      : DisplayName(std::move(displayName)), Key(std::move(key)) {}

  std::string DisplayName;
  std::string Key;
};

/// The records of one game. They are indexed at the first lookup; later additions are not seen.
class LaunchConfigrationPakcage final : public DataAsset {
  OSTREL_CLASS(LaunchConfigrationPakcage, DataAsset, "")

 public:
  std::vector<Ref<LaunchConfigrationObject>> configrations;

  Ref<ILaunchConfigration> GetConfigration(std::string_view key);
  bool ContainsConfigration(std::string_view key);

  /// The first record of exactly that class.
  template <class T>
  Ref<T> GetConfigration() {
    return Cast<T>(FirstOfClass(TypeOf<T>().Name()));
  }
  /// None when the record under the key is no T.
  template <class T>
  Ref<T> GetConfigration(std::string_view key) {
    return Cast<T>(GetConfigration(key));
  }

  /// A repeated key is logged, and stays with its first record.
  void CheckInit();

 private:
  using RecordMap = OrderedMap<std::string, Ref<LaunchConfigrationObject>>;

  Ref<LaunchConfigrationObject> FirstOfClass(std::string_view className);

  bool init = false;
  RecordMap configrationMap;
  RecordMap configrationTypeMap;
};

class NetConfigration : public LaunchConfigrationObject {
  OSTREL_CLASS(NetConfigration, LaunchConfigrationObject, "")

 public:
  bool isNormalTcp = false;
  bool isNormalHttp = true;
  /// Switches on the debug log of the TCP and HTTP connections.
  bool connectDebug = false;
  bool showPbMsg = false;
  /// The scrambler's key material, which has to be the game server's: a mask and eight addends.
  uint32_t scramblerMask = 0x12345678;
  std::vector<int32_t> scramblerAddends = {1, 2, 3, 4, 5, 6, 7, 8};
};

enum class ResLoadEnum { Resource, AssetBundle };
OSTREL_ENUM(ResLoadEnum, "", Resource, AssetBundle)

/// Local looks for hot-fix bundles in the persistent data folder.
enum class AbLoadEnum { None, Local, Sdk };
OSTREL_ENUM(AbLoadEnum, "", None, Local, Sdk)

class ResConfigration : public LaunchConfigrationObject {
  OSTREL_CLASS(ResConfigration, LaunchConfigrationObject, "")

 public:
  ResLoadEnum loadType = ResLoadEnum::Resource;
  AbLoadEnum abLoadType = AbLoadEnum::None;
  /// Seconds before each asynchronous load, in folder mode only.
  float loadDelay = 0;
  bool asyncInitResourceManager = false;
  bool showResourceLog = false;
  /// Where the bundle begins in each bundle file.
  uint64_t assetBundleOffset = 0;
};

enum class HotfixMod { SDK, Custom };
OSTREL_ENUM(HotfixMod, "", SDK, Custom)

/// Switches of the game, most of them for its scripts.
class GameConfigration : public LaunchConfigrationObject {
  OSTREL_CLASS(GameConfigration, LaunchConfigrationObject, "")

 public:
  bool showGuide = false;
  bool isQspDenyWordCheck = false;
  bool verifyBattleVersion = true;
  bool isTestFight = false;
  bool showFightLog = false;
  bool showAllServer = false;
  bool isGoogle = false;
  HotfixMod hotfixMod = HotfixMod::SDK;
  std::string hotfixUrl;
  /// Makes it a debug launch, whatever the publisher SDK says.
  bool isForceIsDebug = false;
};

/// The settings of the publisher SDK.
class SDKConfigration : public LaunchConfigrationObject {
  OSTREL_CLASS(SDKConfigration, LaunchConfigrationObject, "")

 public:
  std::string domain;
  std::string channelId;
  bool isLandscape = false;
  std::string attribution_appkey;
  std::string mini_game_version = "1.0.0";
  /// The analytics server, and the game's id there.
  std::string tallyoDomain;
  std::string tallyoId;
};

/// Where remote packages come from, and how they are kept.
class RemotePackageConfigration : public LaunchConfigrationObject {
  OSTREL_CLASS(RemotePackageConfigration, LaunchConfigrationObject, "")

 public:
  bool Enable = false;
  bool SaveToDisk = false;
  bool UseWWWRequest = false;
  /// The catalogue, and the bundle manifest, come from the server and not from the app.
  bool UseRemoteConfig = false;
  bool UseRemoteManifest = false;
  bool CacheVersionFiles = true;

  /// The record's own pair, which counts only when both of its parts are set.
  std::string _RemoteUrl;
  std::string _RemoteVersion;
  /// The pair that is supplied at run time.
  std::string _SDKRemoteUrl;
  std::string _SDKRemoteVersion;

  const std::string& GetRemoteUrl() const { return HasOwnPair() ? _RemoteUrl : _SDKRemoteUrl; }
  const std::string& GetRemoteVersion() const {
    return HasOwnPair() ? _RemoteVersion : _SDKRemoteVersion;
  }
  void SetRemoteUrl(std::string_view url) { _SDKRemoteUrl = url; }
  void SetRemoteVersion(std::string_view version) { _SDKRemoteVersion = version; }

  std::string ToString() const override;

 private:
  bool HasOwnPair() const { return !_RemoteUrl.empty() && !_RemoteVersion.empty(); }
};

}  // namespace ostrel::host
