#pragma once

#include "reflect/object.h"

namespace ostrel::packages {

class DebugInfoCollector;
class DownloadQueue;
class DownloadQueueManager;
class PackageDownloadHandler;
class PackageManager;

/// Decides which queue a package download belongs to and pauses the lower queues while a higher
/// one is busy.
class DownloadPolicy : public Object {
  OSTREL_CLASS(DownloadPolicy, Object, "")

 public:
  /// Five at once in each queue.
  virtual void Initialize();
  virtual void Release() {}
  /// None without a proxy. Among the proxies that want what the download as a whole wants, the
  /// most urgent queue wins; the silent queue is the default.
  virtual Ref<DownloadQueue> GetCurrentDownloadQueue(const PackageDownloadHandler& handler);
  virtual void OnQueueStateChanged(DownloadQueue& downloadQueue) = 0;
  virtual void WriteDebugInfo(DebugInfoCollector&) {}
  virtual void Tick(float) {}

  const Ref<DownloadQueue>& GetLoadQueue() const { return loadQueue_; }
  const Ref<DownloadQueue>& GetNormalQueue() const { return normalQueue_; }
  const Ref<DownloadQueue>& GetSilentQueue() const { return silentQueue_; }
  void SetLoadQueue(Ref<DownloadQueue> queue) { loadQueue_ = std::move(queue); }
  void SetNormalQueue(Ref<DownloadQueue> queue) { normalQueue_ = std::move(queue); }
  void SetSilentQueue(Ref<DownloadQueue> queue) { silentQueue_ = std::move(queue); }
  /// The root limiter's speed.
  int32_t GetSpeedLimit() const;
  void SetSpeedLimit(int32_t speed);

  Weak<DownloadQueueManager> queueManager;
  Weak<PackageManager> packageManager;

 private:
  Ref<DownloadQueue> loadQueue_;
  Ref<DownloadQueue> normalQueue_;
  Ref<DownloadQueue> silentQueue_;
};

/// Ten loads, three normal and three silent downloads at once; a busy load queue pauses the other
/// two, and a busy normal queue the silent one.
class DefaultDownloadPolicy final : public DownloadPolicy {
  OSTREL_CLASS(DefaultDownloadPolicy, DownloadPolicy, "")

 public:
  void Initialize() override;
  void OnQueueStateChanged(DownloadQueue& downloadQueue) override;
};

}  // namespace ostrel::packages
