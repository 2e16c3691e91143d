#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/scene/frameloop.h"
#include "resources/asset_packs/asset_pack_service.h"

namespace ostrel::resources {

enum class DeliveryMode { InstallTime = 1, AfterInstall = 2, OnDemand = 3 };
OSTREL_ENUM(DeliveryMode, "", InstallTime, AfterInstall, OnDemand)

struct AABConfig {
  OSTREL_STRUCT(AABConfig, "")

  std::string packName;
  /// Its last element and a "/" are the prefix of the bundles that lie in the pack.
  std::string assetPath;
  DeliveryMode mode = DeliveryMode::InstallTime;
};

/// The built-in resource "AABConfig".
class AABConfigs final : public DataAsset {
  OSTREL_CLASS(AABConfigs, DataAsset, "")

 public:
  std::vector<AABConfig> packs;
};

/// Downloads the asset packs that do not come with the installation, and tells the bundle manager
/// where their bundles are. Its routines run on the launcher.
class AABPackManager final : public Object {
  OSTREL_CLASS(AABPackManager, Object, "")

 public:
  using InfoCb = Callback<void(int errorCode, int needCount, int64_t totalByte)>;
  using ProgressCb = Callback<void(const std::string& packName, int download, int total,
                                   int64_t downloadByte, int64_t totalByte)>;
  using ErrorCb = Callback<void(const std::string& packName, int errorCode)>;

  static AABPackManager& instance();

  void Init();
  void GetDownloadInfo(const InfoCb& onInfo);
  /// One pack after another, until the first that fails.
  void Download(const Callback<void()>& onComplete, const ProgressCb& onProgress,
                const ErrorCb& onError);

  bool GetAssetBundlePath(const std::string& path, std::string& realPath);
  /// The first call for a pack starts its download.
  Ref<AssetPackRequest> GetPackRequest(const std::string& packName);

 private:
  struct PackInfo {
    std::string name;
    int64_t size = 0;
  };

  bool IsInstallTime(const std::string& packName) const;

  /// Fills the queue with the missing packs, up to the first whose size cannot be had.
  Frameloop GetNeedDownloadInfo(InfoCb onInfo, ErrorCb onError);
  Frameloop DownloadAABPacks();
  Frameloop AwaitPack(PackInfo pack, Ref<AssetPackRequest> request);

  int _totalNum = 0;
  std::vector<std::string> _packNameList;
  OrderedMap<std::string, AABConfig> _configMap;
  std::vector<std::string> _abPathPrefixList;
  InfoCb _onInfo;
  Callback<void()> _onComplete;
  ProgressCb _onProgress;
  ErrorCb _onError;
  int _downloadNum = 0;
  std::deque<PackInfo> _downloadingPackNameQueue;
  OrderedMap<std::string, Ref<AssetPackRequest>> _packRequestMap;
  bool _inited = false;
  /// Whether the last check has ended early, on a size that it could not get.
  bool checkFailed_ = false;
};

}  // namespace ostrel::resources
