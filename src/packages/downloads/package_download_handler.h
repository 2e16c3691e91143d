#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "packages/collections/simple_object_pool.h"
#include "packages/download/download_handler_receiver.h"
#include "packages/downloads/package_download_receiver.h"

namespace ostrel::engine {
class AssetBundle;
}

namespace ostrel::packages {

class DebugInfoCollector;
class DownloadHandler;
class DownloadQueue;
class PackageDownloadHandlerProxy;
class PackageInfo;
class PackageManager;
class SpeedLimiter;

/// The one download of a catalogue package that all its requesters share. It derives what to do
/// from what its proxies want, owns the transfer, checks and unpacks the finished file on the pool,
/// downloads again after a failed check, and reports to every proxy on the main thread.
///
/// It comes from the queue manager's pool and goes back there. Work that outlives a step (the
/// check, the report) holds a Ref and the generation it started in, and does nothing once it has
/// moved on.
class PackageDownloadHandler final : public Object,
                                     public IDownloadHandlerReceiver,
                                     public ISimpleObjectPoolItem {
  OSTREL_CLASS(PackageDownloadHandler, Object, "")

 public:
  static inline std::atomic<bool> isWebGL = false;

  explicit PackageDownloadHandler(Weak<PackageManager> manager = nullptr);
  ~PackageDownloadHandler() override;

  const Ref<PackageInfo>& GetPackage() const { return package; }
  /// Fixes `Id` and `Url`; none unbinds.
  void SetPackage(const Ref<PackageInfo>& value);
  int32_t GetId() const { return Id; }
  const std::string& GetUrl() const { return Url; }
  float GetProgress() const { return Progress; }
  int64_t GetDownloadedLength() const { return DownloadedLength; }
  bool GetIsPuased() const { return IsPuased; }
  const Ref<SpeedLimiter>& GetSpeedLimit() const { return speedLimt; }
  void SetSpeedLimit(const Ref<SpeedLimiter>& limiter);
  const Ref<DownloadHandler>& GetDownloadHandler() const { return downloadHandler; }

  int ProxyCount() const;
  /// A copy.
  std::vector<Ref<PackageDownloadHandlerProxy>> GetProxys() const;
  /// None without proxies; else the highest wish among them.
  DownloadState ExpectState() const;
  void AddProxy(const Ref<PackageDownloadHandlerProxy>& proxy);
  void RemoveProxy(const Ref<PackageDownloadHandlerProxy>& proxy);

  // Called by the queues.
  void Start();
  void Stop();
  void Pause();
  void Resume();

  // The transfer's reports.
  void OnStart(const Ref<DownloadHandler>& handler) override;
  void OnStop(const Ref<DownloadHandler>& handler) override;
  void OnPause(const Ref<DownloadHandler>& handler) override;
  void OnResume(const Ref<DownloadHandler>& handler) override;
  void OnFailed(const Ref<DownloadHandler>& handler, int errorCode,
                const std::string& message) override;
  void OnSuccess(const Ref<DownloadHandler>& handler) override;
  void OnProgressChanged(const Ref<DownloadHandler>& handler) override;
  void OnReceiveData(const Ref<DownloadHandler>& handler, uint64_t length,
                     bool isCachedData) override;

  void OnSpwaned() override;
  void OnRecycled() override;

  void WriteDebugInfo(DebugInfoCollector& debugInfoCollector);

  /// Moves on each time the object goes back to its pool.
  uint64_t Generation() const { return generation_; }

  // What the queues read and set.
  Weak<DownloadQueue> currentDownloadQueue;
  std::atomic<bool> unpacking = false;
  std::atomic<bool> isStopping = false;
  std::atomic<int32_t> retryTimes = 4;
  std::atomic<bool> IsPuased = false;

 private:
  struct Report {
    bool success = false;
    int32_t code = 0;
    std::string message;
  };
  using ProxyEntry = std::pair<Ref<PackageDownloadHandlerProxy>, uint64_t>;

  bool IsCurrent(const DownloadHandler& handler) const;
  void CompleteFromCache();
  void BuildTransfer();
  void CheckOnPool(Ref<DownloadHandler> transfer, Ref<PackageInfo> checked, uint64_t generation);
  void RestartTransfer(uint64_t generation);
  void QueueReport(Report report, uint64_t generation);
  void RunReport(const Report& report);
  void LeaveQueue();
  void CopyProgress(const DownloadHandler& handler);
  /// The proxies as they are now, each with its own generation, so that one recycled during the
  /// walk is passed over.
  std::vector<ProxyEntry> Snapshot() const;
  template <class Notify>
  void NotifyProxies(const std::vector<ProxyEntry>& proxies, Notify notify);

  Weak<PackageManager> packageManager;
  mutable std::recursive_mutex proxysLock_;
  std::vector<Ref<PackageDownloadHandlerProxy>> proxys;
  Ref<DownloadHandler> downloadHandler;
  /// The transfer whose reports count; transfer threads compare against it.
  std::atomic<const DownloadHandler*> current_ = nullptr;
  Ref<PackageInfo> package;
  int32_t Id = 0;
  std::string Url;
  std::atomic<float> Progress = 0;
  std::atomic<int64_t> DownloadedLength = 0;
  Ref<SpeedLimiter> speedLimt;
  std::atomic<uint64_t> generation_ = 0;
};

/// One requester's handle on a shared package download: its wish, its queue and its listeners.
/// Proxies come from a pool; going back there clears the receivers and the package. Receivers are
/// held by their owners.
class PackageDownloadHandlerProxy final : public Object,
                                          public IPackageDownloadReceiver,
                                          public ISimpleObjectPoolItem {
  OSTREL_CLASS(PackageDownloadHandlerProxy, Object, "")

 public:
  PackageDownloadHandlerProxy() = default;
  /// None is an error.
  explicit PackageDownloadHandlerProxy(Ref<PackageInfo> package);

  virtual void Start();
  virtual void Stop();
  virtual void Pause();
  virtual void Resume();

  /// A receiver may be added more than once.
  void AddReceiver(const Ref<IPackageDownloadReceiver>& receiver);
  void RemoveReceiver(const Ref<IPackageDownloadReceiver>& receiver);
  int ReceiverCount() const;

  const Ref<DownloadQueue>& GetExpectQueue() const { return expectQueue; }
  /// A change while downloading moves the shared download at once.
  void SetExpectQueue(const Ref<DownloadQueue>& queue);
  DownloadState GetState() const { return State; }
  const Ref<PackageInfo>& GetPackage() const { return Package; }
  void SetPackage(const Ref<PackageInfo>& package) { Package = package; }
  float GetProgress() const { return Progress; }
  bool GetDownloadFailed() const { return downloadFailed; }
  /// The package's size; 0 without one.
  int64_t TotalDonwloadLength() const;
  /// Progress × size, truncated.
  int64_t DownloadedLength() const;

  void OnStart(PackageDownloadHandler& handler) override;
  void OnStop(PackageDownloadHandler& handler) override;
  void OnPause(PackageDownloadHandler& handler) override;
  void OnResume(PackageDownloadHandler& handler) override;
  void OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                const std::string& message) override;
  void OnSuccess(PackageDownloadHandler& handler) override;
  void OnProgressChanged(PackageDownloadHandler& handler) override;
  void OnReceiveData(PackageDownloadHandler& handler, uint64_t length, bool isCachedData) override;

  void OnSpwaned() override {}
  void OnRecycled() override;

  uint64_t Generation() const { return generation_; }

  /// In a web player, the bundle handed over without the disk.
  Ref<engine::AssetBundle> assetBundle;
  std::atomic<bool> isLoadRequest = false;

 private:
  template <class Notify>
  void Forward(Notify notify);

  std::recursive_mutex locker;
  mutable std::recursive_mutex receiversLock_;
  /// Weak: groups and batches hold their proxies, so strong links would make cycles. A script's
  /// table has no other owner, so its adapter is also kept in `scriptReceivers_`.
  std::vector<Weak<IPackageDownloadReceiver>> receivers;
  std::vector<Ref<IPackageDownloadReceiver>> scriptReceivers_;
  std::atomic<bool> downloadFailed = false;
  Ref<DownloadQueue> expectQueue;
  std::atomic<DownloadState> State = DownloadState::None;
  Ref<PackageInfo> Package;
  std::atomic<float> Progress = 0;
  std::atomic<uint64_t> generation_ = 0;
};

}  // namespace ostrel::packages
