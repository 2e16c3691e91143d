#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/ordered_map.h"
#include "reflect/object.h"

namespace ostrel::packages {

class DebugInfoCollector;
class DownloadPolicy;
class DownloadQueue;
class PackageDownloadHandler;
class PackageDownloadHandlerProxy;
class PackageInfo;
class PackageManager;
class SpeedLimiter;

/// Owns the three queues, the policy, the root limiter and the pool of package downloads, and turns
/// the requests of single requesters into queue operations. The package manager ticks it.
class DownloadQueueManager final : public Object {
  OSTREL_CLASS(DownloadQueueManager, Object, "")

 public:
  DownloadQueueManager();
  ~DownloadQueueManager() override;

  /// Installs the default policy when none is set, and makes the load, normal and silent queues.
  void Initialize();
  void Release();

  // Requests of one requester; all but StopRequest on the main thread only.
  void StartRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void PauseRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void ResumeRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void StopRequest(const Ref<PackageDownloadHandlerProxy>& proxy);
  void ChangeResquest(const Ref<PackageDownloadHandlerProxy>& proxy);

  /// A missing package is an error with `createNew`, and none without it.
  Ref<PackageDownloadHandler> GeOrCreateDownloadHandler(const Ref<PackageInfo>& package,
                                                        bool createNew);
  void ChangeDownloadHandler(const Ref<PackageDownloadHandler>& downloadHandler);
  Ref<DownloadQueue> GetCurrentDownloadQueue(const PackageDownloadHandler& handler);
  void OnDownloadCompleted(const Ref<PackageDownloadHandler>& downloadHandler);
  void OnQueueStateChanged(DownloadQueue& downloadQueue);

  Ref<DownloadQueue> CreateDownloadQueue();
  bool DeleteDownloadQueue(uint32_t id);
  Ref<DownloadQueue> GetDownloadQueue(uint32_t id) const;

  /// A global pause and resume, which the policy does not see.
  void Pause();
  void Resume();
  /// Empties every queue, then forgets every download; queues left Downloading go Idle.
  void StopAll();
  bool HasFileDownloading() const;

  int32_t GetSpeedLimit() const;
  /// 0 or less is unlimited.
  void SetSpeedLimit(int32_t speed);
  const Ref<DownloadPolicy>& GetPolicy() const { return Policy; }
  void SetPolicy(const Ref<DownloadPolicy>& policy) { Policy = policy; }
  const Ref<SpeedLimiter>& GetSpeedLimiter() const { return SpeedLimiter_; }
  const OrderedMap<uint32_t, Ref<DownloadQueue>>& GetDownloadQueues() const {
    return downloadQueues;
  }
  /// The registered download of a package, if any.
  Ref<PackageDownloadHandler> FindDownloadHandler(const PackageInfo& package) const;
  size_t DownloadHandlerCount() const;

  void Tick(float deltaTime);
  void WriteDebugInfo(DebugInfoCollector& debugInfoCollector);

  Weak<PackageManager> packageManager;

 private:
  struct Pool;

  void MainThreadGuard() const;
  Ref<DownloadQueue> QueueFor(const PackageDownloadHandler& handler);
  void DefaultQueue(PackageDownloadHandlerProxy& proxy);
  void Unregister(const PackageDownloadHandler& handler);

  std::unique_ptr<Pool> packageDownloadHandlerPool;
  std::unique_ptr<std::vector<Ref<DownloadQueue>>> temPauseList;
  bool ignoreQueueChanged = false;
  Ref<DownloadPolicy> Policy;
  mutable std::recursive_mutex handlersLock_;
  std::unordered_map<const PackageInfo*, Ref<PackageDownloadHandler>> packageDownloadHandlers;
  std::mutex recycleLock_;
  std::vector<Ref<PackageDownloadHandler>> recycleOnTick;
  OrderedMap<uint32_t, Ref<DownloadQueue>> downloadQueues;
  Ref<SpeedLimiter> SpeedLimiter_;
};

}  // namespace ostrel::packages
