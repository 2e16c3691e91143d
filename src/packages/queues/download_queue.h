#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "reflect/callback.h"
#include "reflect/object.h"

namespace ostrel::packages {

class DebugInfoCollector;
class DownloadQueueManager;
class PackageDownloadHandler;
class PackageManager;
class SpeedLimiter;

/// One priority queue of package downloads: it runs at most `ParallelCount` of them at once, each
/// metered by the queue's own limiter. All of it runs on the main thread.
///
/// A queue that is Downloading with nothing running or waiting goes Idle, so that the policy's
/// pauses of the lower queues end with the last download that caused them.
class DownloadQueue final : public Object {
  OSTREL_CLASS(DownloadQueue, Object, "")

 public:
  enum class QueueState : int32_t { Idle = 0, Paused = 1, Downloading = 2 };
  OSTREL_NESTED_ENUM(QueueState, "DownloadQueue", Idle, Paused, Downloading)

  static inline std::atomic<uint32_t> staticID = 0;

  DownloadQueue(Weak<DownloadQueueManager> manager, Weak<PackageManager> packageManager,
                Ref<SpeedLimiter> limiter);

  uint32_t GetID() const { return ID; }
  QueueState GetState() const { return state; }
  void SetState(QueueState value);
  const Ref<SpeedLimiter>& GetSpeedLimiter() const { return speedLimiter; }
  /// Also hands the new limiter to every running download.
  void SetSpeedLimiter(const Ref<SpeedLimiter>& limiter);
  int32_t GetSpeed() const;
  /// 0 or less is unlimited.
  void SetSpeed(int32_t speed);

  void StartRequest(const Ref<PackageDownloadHandler>& downloadHandler);
  void AddToQueue(const Ref<PackageDownloadHandler>& downloadHandler);
  void RemoveFromQueue(const Ref<PackageDownloadHandler>& downloadHandler);
  void StopRequest(const Ref<PackageDownloadHandler>& downloadHandler);
  void PauseRequest(const Ref<PackageDownloadHandler>& downloadHandler);
  void ResumeRequest(const Ref<PackageDownloadHandler>& downloadHandler);
  void ChangeResquest(const Ref<PackageDownloadHandler>& downloadHandler);
  void OnDownloadCompleted(const Ref<PackageDownloadHandler>& downloadHandler);
  void Pause();
  void Resume();
  void StopAll();
  void DispatchDownloadTask();
  void Tick(float deltaTime);
  void Initialize() {}
  void Release() {}
  void WriteDebugInfo(DebugInfoCollector& debugInfoCollector);

  size_t WaitingCount() const { return downloadHandlerMap.size(); }
  size_t RunningCount() const { return downloadingHandlerMap.size(); }
  bool IsWaiting(const PackageDownloadHandler& handler) const;
  bool IsRunning(const PackageDownloadHandler& handler) const;

  uint32_t ParallelCount = 5;
  Callback<void(QueueState state)> OnStateChanged;

 private:
  static void Erase(std::vector<Ref<PackageDownloadHandler>>& list,
                    const PackageDownloadHandler& handler);
  void Detach(const Ref<PackageDownloadHandler>& handler);
  static void Suspend(PackageDownloadHandler& handler);
  /// Idle when Downloading with nothing left to run.
  void SettleIfEmpty();

  uint32_t ID;
  std::vector<Ref<PackageDownloadHandler>> downloadHandlerMap;
  std::vector<Ref<PackageDownloadHandler>> downloadingHandlerMap;
  Weak<DownloadQueueManager> queueManager;
  Weak<PackageManager> packageManager;
  Ref<SpeedLimiter> speedLimiter;
  QueueState state = QueueState::Idle;
};

}  // namespace ostrel::packages
