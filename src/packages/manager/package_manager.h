#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/files.h"
#include "base/ordered_map.h"
#include "engine/scene/behaviour.h"
#include "packages/catalog/package_utils.h"
#include "packages/catalog/remote_res_config.h"
#include "reflect/callback.h"

namespace ostrel::engine {
class AssetBundle;
}

namespace ostrel::packages {

class BatchDownloadPackageListener;
class DownloadCompleteListener;
class DownloadPolicy;
class DownloadQueueManager;
class PackageDownloadHandlerProxy;
class PackageGroup;
class VersionCompare;

/// Stepped once a frame by the package manager, in the order of registration.
class ITick {
  OSTREL_INTERFACE(ITick, "")

 public:
  virtual void Tick() = 0;
};

/// The one remote package service of the process: the catalogue, the cache folder with its
/// version file and download flags, the server addresses, the groups, the queues, and the road by
/// which a bundle that is missing locally becomes a package download and then a loaded bundle.
///
/// It lives on the node "RemoteBundleManager", which survives scene loads. Its state changes on
/// the main thread; work of the pool comes back through its action queue.
class PackageManager final : public engine::Behaviour {
  OSTREL_CLASS(PackageManager, engine::Behaviour, "")

 public:
  using BundleReceiver = Callback<void(const Ref<engine::AssetBundle>& bundle)>;
  using Action = std::function<void()>;

  static inline std::string ABS_DIR_NAME = "abs";
  /// The server's folder of package files. The launch changes it after installing, which is why
  /// the package address is computed at the first request and kept.
  static inline std::string ABDirectorName = "abs";
  static constexpr std::string_view CONFIG_NAME = "ABConfig.bytes";

  /// Gathers the blocks of a web request in memory, for the remote manifest, which is small.
  class AssetDownloadHandler {
   public:
    bool ReceiveData(std::string_view block) {
      ms.append(block);
      return true;
    }
    const std::string& GetData() const { return ms; }

   private:
    std::string ms;
  };

  /// Makes the component, on its own node, when there is none.
  static Weak<PackageManager> Instance();
  /// Never makes one.
  static Weak<PackageManager> Existing() { return instance; }

  // Settings, copied into each package download.
  int32_t RetryTimes = 3;
  float AsyncDownloadTimeout = 30;
  /// The launch waits for the catalogue and the manifest: each request for them ends within this
  /// many seconds, or the time that its announced length takes at the floor if that is longer (a
  /// large catalogue on a slow network), and the launch step's failure follows.
  static inline double ConfigDeadline = 30;
  std::string Version;
  /// Without a trailing "/".
  std::string CacheDir;
  uint64_t LoadAssetBundleOffset = 0;
  /// False where nothing may be written: no file, no download flags.
  bool SaveToLocalDisk = true;
  bool UseWWWRequest = false;
  bool InterruptRecovery = true;
  Ref<IPackagePacker> PackagePacker;
  bool CRCValidate = true;
  /// On a version change, delete the whole cache instead of keeping unchanged packages.
  bool VersionChangeClearAll = false;
  /// Made at the first version change; replaceable.
  Ref<VersionCompare> versionCompare;

  // Hooks, each optional.
  Callback<bool(const std::string& path)> CheckDownloadedImpl;
  Callback<void(const std::string& path, const Callback<void(bool)>& answer)>
      CheckDownloadedAsyncImpl;
  Callback<void(const std::string& path, const std::string& bytes)> CustomWriteFileImpl;
  Callback<std::optional<std::string>(const std::string& path)> CustomReadFileImpl;
  Callback<Ref<engine::AssetBundle>(const std::string& path)> CustomReadLocalAssetBundleImpl;
  /// The version clean-up has finished.
  Callback<void()> OnVersionChanged;

  // Addresses and paths.
  const std::string& GetRemoteURLRoot() const { return remoteURLRoot; }
  /// Keeps one trailing "/", and forgets the package address.
  void SetRemoteURLRoot(std::string_view value);
  /// RemoteURLRoot + ABDirectorName + "/", computed once.
  const std::string& GetRemoteAbsUrl();
  std::string PathToDiskPath(std::string_view path) const;
  /// The cache path of a catalogue-relative name, or none when the name would leave the cache.
  std::optional<std::string> ConfinedDiskPath(std::string_view path) const;
  std::string GetPackageRequestUrl(std::string_view path);
  std::string GetVersionRequestUrl(std::string_view path) const;
  std::string GetVersionConfigDeskPath(std::string_view configName) const;
  std::string GetVersionConfigDeskPath(std::string_view configName, std::string_view version) const;
  std::string GetLocalVersion() const;
  void SetLocalVersion(std::string_view version);

  // The catalogue.
  const Ref<RemoteResConfig>& GetConfig() const { return config; }
  bool IsConfigInited() const { return isConfigInited; }
  Ref<PackageInfo> GetPackageByPath(std::string_view bundlePath) const;
  bool IsDownloaded(const Ref<PackageInfo>& package);
  void IsDownloadedAsync(const Ref<PackageInfo>& package, const Callback<void(bool)>& answer);
  bool IsABDownloaed(std::string_view bundlePath);

  // Threads and ticks.
  bool IsMainThread() const;
  /// At once on the main thread, else at the next drain.
  void MainThreadInvoke(Action action);
  /// Always at the next drain.
  void MainThreadDelayInvoke(Action action);
  /// Off the main thread, an access-violation error.
  void MainThreadGuard() const;
  void AddTick(const Ref<ITick>& tick);
  void RemoveTick(const Ref<ITick>& tick);

  // Download flags.
  void OnDownloadSuccess(const Ref<PackageInfo>& package);
  void LoadDownloadedFlags();
  void TryAddDownloadedFlag(int32_t id);
  void SaveDownloadedFlags();
  void CloseDownloadedFlagStream();
  /// A copy, under the lock.
  std::vector<int32_t> DownloadedIds() const;
  /// The version clean-up hands its new flags over here.
  void ReplaceDownloadedFlags(OrderedMap<int32_t, bool> flags);

  // Initialisation.
  void InitFromHttpConfig(Callback<void(bool)> callback, Ref<DownloadPolicy> policy,
                          std::optional<bool> cache = std::nullopt,
                          std::string configName = std::string(CONFIG_NAME));
  /// `done` hears whether it initialised: at once, or after the version clean-up.
  void InitFromConfig(const Ref<RemoteResConfig>& config, Ref<DownloadPolicy> policy,
                      std::function<void(bool ok)> done = nullptr);
  void Initialize(const Ref<RemoteResConfig>& config, Ref<DownloadPolicy> policy);
  void AddGroupFromConfig(const Ref<RemoteResConfig>& config);
  void RequestVersionConfig(const std::string& configName,
                            std::function<void(const std::string& bytes)> onSuccess,
                            std::function<void(const std::string& error)> onFailed, bool rwCache);
  void RequestVersionConfigAb(const std::string& configName,
                              std::function<void(const Ref<engine::AssetBundle>& bundle)> onSuccess,
                              std::function<void(const std::string& error)> onFailed, bool rwCache);
  /// Runs the version clean-up on the pool, then `continuation` on the main thread, told whether
  /// the run went through.
  void HandleVersionChanged(const Ref<RemoteResConfig>& newConfig,
                            std::function<void(bool ok)> continuation);

  // Groups.
  void AddGroup(const Ref<PackageGroup>& group);
  Ref<PackageGroup> GetGroup(std::string_view name) const;
  /// Group names separated by "/".
  Ref<PackageGroup> GetGroupByPath(std::string_view path) const;

  // Queues and control.
  const Ref<DownloadQueueManager>& GetQueueManager() const { return QueueManager; }
  int32_t GetSpeedLimit() const;
  void SetSpeedLimit(int32_t value);
  int32_t GetSpeed() const;
  bool HasFileDownloading() const;
  void StopAll();
  void PauseAllQueue();
  void ResumeAllQueue();
  void ClearCache();
  std::string GetDebugInfo() const;
  void StartRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void PauseRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void ResumeRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void StopRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void ChangeResquest(const Ref<PackageDownloadHandlerProxy>& proxy);
  /// The check and unpack of a finished package file; on the pool.
  bool HandleSeparatPackage(const Ref<PackageInfo>& package, int32_t& code, std::string& message);

  // Bundle loads through remote packages.
  /// False when the catalogue does not list the bundle; nothing is registered then.
  bool TryLoadAssetBundle(const std::string& bundlePath, const BundleReceiver& callback);
  void TryCancleLoadAssetBundle(const std::string& bundlePath);
  Ref<BatchDownloadPackageListener> BeginSampleLoadAbs(const std::string& name);
  void EndSampleLoadAbs(const std::string& name);
  const Ref<BatchDownloadPackageListener>& GetLoadingAssetBundlesListener() const {
    return LoadingAssetBundlesListener;
  }

  float LoadABTimeoutTime = std::numeric_limits<float>::max();
  Callback<void()> LoadABTimeout;
  Callback<void(const std::string& path, int32_t code, const std::string& message,
                const Callback<void()>& retry)>
      OnDownloadABPackageFailed;
  Callback<void(const Ref<PackageInfo>& package, const Callback<void()>& start)>
      OnLoadNotReadyAsset;
  Callback<void(const Ref<PackageInfo>& package)> OnLoadNotReadyAssetCompleted;
  Callback<void(const std::string& bundlePath, const BundleReceiver& callback)> OnLoadImpl;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetDefaultFileHooks();
  void RunTicks();
  void DrainMainThreadQueue();
  void TickQueueManager();
  void Release();
  std::string FlagFilePath() const;
  std::string VersionFilePath() const;
  void LogCachePath();
  /// The GET of RequestVersionConfig, which may write the cached copy but never reads it.
  void FetchVersionConfig(const std::string& configName,
                          std::function<void(const std::string& bytes)> onSuccess,
                          std::function<void(const std::string& error)> onFailed, bool writeCache);

  // Bundle loads.
  void InitBundleLoads();
  void ReleaseBundleLoads();
  void StopBundleLoads();
  void CheckLoadTimeout();
  void DownloadAssetBundlePackage(const Ref<PackageInfo>& package, const std::string& bundlePath);
  void LoadAssetBundle(const std::string& path, const Ref<engine::AssetBundle>& bundle);

  // The steps of bundle loads that need its state.
  friend struct BundleLoads;

  static inline Weak<PackageManager> instance;

  std::string remoteURLRoot;
  std::optional<std::string> remoteAbsUrl;
  Ref<RemoteResConfig> config;
  bool isConfigInited = false;

  std::optional<OrderedMap<int32_t, bool>> downloadedFlag;
  std::unique_ptr<File> downloadedFlagFileStream;
  mutable std::recursive_mutex flagLocker;

  std::recursive_mutex mainthreadCallbackLock_;
  std::deque<Action> mainthreadCallback;
  /// Set when the manager goes: an action queued later would hold it for ever.
  bool refusesActions_ = false;
  std::vector<Ref<ITick>> ticks;
  std::thread::id mainThreadId;

  bool initialized = false;
  OrderedMap<std::string, Ref<PackageGroup>> groupMap;
  int32_t speedLimit = std::numeric_limits<int32_t>::max();
  Ref<DownloadQueueManager> QueueManager;

  // Bundle loads.
  /// Requests for one bundle are chained, in order.
  OrderedMap<std::string, std::vector<BundleReceiver>> loadAbCallbacks;
  OrderedMap<std::string, Ref<PackageDownloadHandlerProxy>> downloadingAbPacakgeProxy;
  OrderedMap<std::string, Ref<DownloadCompleteListener>> downloadingAbPackageListener;
  OrderedMap<std::string, Ref<PackageInfo>> notReadyAssetLoadingDict;
  int32_t waitLoadCount = 0;
  float firstTriggerLoadTime = 0;
  Ref<BatchDownloadPackageListener> LoadingAssetBundlesListener;
  OrderedMap<std::string, Ref<BatchDownloadPackageListener>> loadSampleDic;
};

}  // namespace ostrel::packages
