/*
 * Finds bundles inside delivered asset packs and downloads the packs that are missing. Init must
 * run first: it fills the pack lists from the config and gives AbManager a hook that turns a
 * bundle path into a file on the device. A check walks the packs, stores how many are present and
 * queues the rest; Download then empties that queue one pack at a time, and runs the check itself
 * when the queue is empty. Path lookups and downloads share one request per pack.
 */
#include "resources/asset_packs/aab_pack_manager.h"

#include "base/files.h"
#include "core/log/log.h"
#include "host/launcher.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"

namespace ostrel::resources {
namespace {

// Looked up on each use, so a service put into Current() later takes effect at the next call.
AssetPackService& Service() { return *AssetPackService::Current(); }

// Returns only when the request leaves WaitingForWifi, whatever the user answered; a refusal is
// just logged. Both arguments are taken by value because the coroutine outlives the call.
Frameloop AskForMobileData(std::string pack, Ref<AssetPackRequest> request) {
  const Ref<AssetPackAnswer> answer = Service().ShowCellularDataConfirmation();
  Log::Info(fmt::format("AAB包\"{}\"等待WIFI弹窗确认", pack));
  co_await answer;
  if (answer->error != AssetPackError::NoError || !answer->accepted) {
    Log::Error(fmt::format("AAB包\"{}\"不同意WIFI连接", pack));
  }
  while (request->status == AssetPackStatus::WaitingForWifi) co_await NextFrame();
}

}  // namespace

AABPackManager& AABPackManager::instance() {
  // Allocated and not deleted, so it can still be used while other statics are destroyed at exit.
  static auto& _instance = *new Ref<AABPackManager>(New<AABPackManager>());
  return *_instance;
}

void AABPackManager::Init() {
  _downloadNum = 0;
  // Later calls reset only the count. Filling the lists again would list each pack twice and
  // double _totalNum.
  if (std::exchange(_inited, true)) return;
  AbManager::GetFileAABPath = [](const std::string& path) {
    std::string realPath;
    instance().GetAssetBundlePath(path, realPath);
    return realPath;
  };
  if (const Ref<AABConfigs> configs = Resources::Load<AABConfigs>("AABConfig")) {
    for (const AABConfig& pack : configs->packs) {
      _packNameList.push_back(pack.packName);
      _configMap.Set(pack.packName, pack);
      _abPathPrefixList.push_back(std::string(path::FileName(pack.assetPath)) + "/");
      // Counts only the packs that have to be delivered: three packs with the modes 1, 2 and 3 add
      // up to 2.
      _totalNum += pack.mode != DeliveryMode::InstallTime;
    }
  }
  Log::Info("AAB init");
}

bool AABPackManager::IsInstallTime(const std::string& packName) const {
  return _configMap.At(packName).mode == DeliveryMode::InstallTime;
}

bool AABPackManager::GetAssetBundlePath(const std::string& path, std::string& realPath) {
  realPath.clear();
  size_t index = 0;
  while (index < _packNameList.size() && !path.starts_with(_abPathPrefixList[index])) ++index;
  // The range test comes first because the index is one past the end when no prefix matches. A
  // bundle of an install-time pack also leaves realPath empty.
  if (index == _packNameList.size() || IsInstallTime(_packNameList[index])) return false;

  const std::string& pack = _packNameList[index];
  const Ref<AssetPackRequest> request = GetPackRequest(pack);
  if (!request) {
    Log::Warning(fmt::format("AAB包\"{}\"获取失败", pack));
    return false;
  }
  // With the prefix "ui/", the path "ui/icons.ab" becomes "icons.ab".
  const std::string inPack = ReplaceAll(path, _abPathPrefixList[index], "");
  const OptionalText location = request->GetAssetLocation(inPack);
  if (!location) {
    Log::Warning(fmt::format("AB包路径\"{}\"在AAB包\"{}\"中获取失败 bundleName = \"{}\"", path,
                             pack, inPack));
  }
  realPath = location.value_or("");
  return location.has_value();
}

Ref<AssetPackRequest> AABPackManager::GetPackRequest(const std::string& packName) {
  if (const auto* known = _packRequestMap.Find(packName)) return *known;
  return _packRequestMap.Set(packName, Service().Retrieve(packName));
}

void AABPackManager::GetDownloadInfo(const InfoCb& onInfo) {
  _onInfo = onInfo;
  host::Launcher::Instance()->StartFrameloop(GetNeedDownloadInfo(_onInfo, nullptr));
}

Frameloop AABPackManager::GetNeedDownloadInfo(InfoCb onInfo, ErrorCb onError) {
  Log::Info("开始检测需要下载的AAB包大小");
  std::deque<PackInfo> missing;
  int present = 0;
  int64_t total = 0;
  Ref<AssetPackAnswer> failure;
  for (const std::string& name : _packNameList) {
    if (IsInstallTime(name)) continue;
    if (Service().IsDownloaded(name)) {
      ++present;
      continue;
    }
    const Ref<AssetPackAnswer> answer = Service().GetDownloadSize(name);
    co_await answer;
    if (answer->error != AssetPackError::NoError) {
      Log::Warning(fmt::format("AAB包\"{}\"大小获取失败：{}", name, EnumName(answer->error)));
      // Size -1 marks an unknown size. As the loop stops here, this pack is the last entry, which
      // is how the report below finds its name.
      missing.push_back({name, -1});
      failure = answer;
      break;
    }
    Log::Info(fmt::format("AAB包\"{}\"大小：{}", name, answer->size));
    Log::Info(fmt::format("需要下载包：\"{}\"，大小：\"{}\"", name, answer->size));
    missing.push_back({name, answer->size});
    total += answer->size;
  }

  // Stored only now, so that checks that overlap do not add up.
  _downloadingPackNameQueue = missing;
  _downloadNum = present;
  checkFailed_ = static_cast<bool>(failure);
  if (failure) {
    onInfo(static_cast<int>(failure->error), 0, 0);
    onError(missing.back().name, static_cast<int>(failure->error));
    co_return;
  }
  Log::Info(fmt::format("总共需要下载的AAB包大小：\"{}\"", total));
  // With five packs to deliver and two of them present, needCount is 3.
  onInfo(0, _totalNum - _downloadNum, total);
}

void AABPackManager::Download(const Callback<void()>& onComplete, const ProgressCb& onProgress,
                              const ErrorCb& onError) {
  _onComplete = onComplete;
  _onProgress = onProgress;
  _onError = onError;
  host::Launcher::Instance()->StartFrameloop(DownloadAABPacks());
}

Frameloop AABPackManager::DownloadAABPacks() {
  while (_downloadNum < _totalNum) {
    if (_downloadingPackNameQueue.empty()) {
      co_await GetNeedDownloadInfo(nullptr, _onError);
      // The check has already told _onError, so this only ends the routine.
      if (checkFailed_) co_return;
      continue;
    }
    // Copied and removed before the first wait, since a check started meanwhile replaces the whole
    // queue.
    const PackInfo pack = _downloadingPackNameQueue.front();
    _downloadingPackNameQueue.pop_front();
    _onProgress(pack.name, _downloadNum, _totalNum, 0, pack.size);
    co_await NextFrame();

    const Ref<AssetPackRequest> request = GetPackRequest(pack.name);
    co_await AwaitPack(pack, request);
    if (request->error != AssetPackError::NoError) {
      Log::Error(fmt::format("AAB包\"{}\"下载错误：${}", pack.name, EnumName(request->error)));
      // The pack has left the queue but is not counted, so once the queue runs empty a later
      // Download checks again and comes back to it.
      _onError(pack.name, static_cast<int>(request->error));
      co_return;
    }
    Log::Info(fmt::format("AAB包\"{}\"下载成功", pack.name));
    ++_downloadNum;
  }
  _onComplete();
}

Frameloop AABPackManager::AwaitPack(PackInfo pack, Ref<AssetPackRequest> request) {
  while (!request->IsDone()) {
    Log::Warning(fmt::format("AAB包\"{}\"下载中 Status:{}, Error:{}", pack.name,
                             EnumName(request->status), EnumName(request->error)));
    if (request->status == AssetPackStatus::WaitingForWifi) {
      co_await AskForMobileData(pack.name, request);
    }
    // _downloadNum counts finished packs only, without this one. Progress 0.25 of a pack of 1000
    // bytes reports 250.
    _onProgress(pack.name, _downloadNum, _totalNum,
                Truncate<int64_t>(request->progress * static_cast<float>(pack.size)), pack.size);
    co_await NextFrame();
  }
}

void AABConfig::Describe(TypeBuilder<AABConfig>& type) {
  type.Field("packName", &Self::packName)
      .Field("assetPath", &Self::assetPath)
      .Field("mode", &Self::mode);
}

void AABConfigs::Describe(TypeBuilder<AABConfigs>& type) { type.Field("packs", &Self::packs); }

void AABPackManager::Describe(TypeBuilder<AABPackManager>& type) {
  type.StaticProperty("instance", &instance)
      .Method("Init", &Self::Init)
      .Method("GetDownloadInfo", &Self::GetDownloadInfo)
      .Method("Download", &Self::Download)
      .Method("GetAssetBundlePath", &Self::GetAssetBundlePath);
}

}  // namespace ostrel::resources
