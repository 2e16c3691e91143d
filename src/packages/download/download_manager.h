#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

#include "engine/scene/behaviour.h"
#include "packages/download/download_handler.h"
#include "packages/download/speed_invoker.h"
#include "packages/download/speed_limiter.h"
#include "reflect/callback.h"

namespace ostrel::packages {

/// The per-frame driver of DownloadManager, on a hidden node "DownloadManager" that outlives scene
/// loads. Destroying the node stops every download.
class DownloadManagerUpdater : public Behaviour {
  OSTREL_CLASS(DownloadManagerUpdater, Behaviour, "Ostrel.Download")

 protected:
  void Update() override;
  void OnDestroy() override;
};

/// The scheduler of every DownloadHandler: the waiting, downloading and paused sets under one
/// re-entrant lock, at most one queued download started a frame while fewer than ConccurrentCount
/// run, one step a frame for each running one, the global limiter and speed meter, hooks for what
/// happens to downloads, and the main-thread action queue through which attempts on the pool hand
/// their results back.
///
/// The main thread is the one that first uses it.
class DownloadManager {
  OSTREL_STATIC_CLASS(DownloadManager, "Ostrel.Download")

 public:
  using Updater = DownloadManagerUpdater;
  using HandlerHook = Callback<void(const Ref<DownloadHandler>& handler)>;

  static constexpr uint32_t ConccurrentCount = 15;

  /// Queues a handler; the per-frame step starts it. An empty handler, or one that has an id
  /// already, is an Argument error.
  static int Add(const Ref<DownloadHandler>& handler);
  /// Takes a waiting handler out, or else stops it.
  static void Remove(int id);
  /// Waiting, then downloading, then paused.
  static Ref<DownloadHandler> Get(int id);
  static bool TryGetDownloadingHandler(int id, Ref<DownloadHandler>& handler);
  /// Registers a handler as downloading, from waiting or from nowhere, or resumes a paused one.
  /// Another handler under the same id is an InvalidOperation error.
  static int Start(const Ref<DownloadHandler>& handler);
  /// A downloading or paused handler leaves; a waiting one is not touched.
  static void Stop(int id);
  static void Pause(int id);
  static void Resume(int id);
  /// Stops every downloading and paused handler without telling its receivers, and empties the
  /// sets.
  static void StopAll();
  static void Tick(float deltaTime);

  /// At once on the main thread; from another thread at the next drain.
  static void MainThreadInvoke(std::function<void()> action);
  /// Always at the next drain, which may be the one that runs now.
  static void MainThreadDelayInvoke(std::function<void()> action);
  /// Counts new bytes for the speed meter.
  static void OnReceiveData(int64_t length, bool isCachedData);
  static void InvokeEvent(const HandlerHook& hook, const Ref<DownloadHandler>& handler);
  static bool IsMainThread();

  /// The limiter of every download that has none of its own; unlimited at first.
  static const Ref<SpeedLimiter>& GetSpeedLimit();
  /// New bytes per second, of every download.
  static int GetSpeed();

  /// Counts of the three sets, for tests and debug texts.
  static int WaitingCount();
  static int DownloadingCount();
  static int PausedCount();

  static inline Callback<void(int bytesPerSecond)> OnSpeedChanged;
  static inline HandlerHook OnStart;
  static inline HandlerHook OnPause;
  static inline HandlerHook OnResume;
  /// Raised whenever a handler leaves the downloading or the paused set.
  static inline HandlerHook OnStop;

  /// Goes on on the main thread: at once when it is there, else at the next drain.
  struct WaitForMainThreadAwaiter {
    bool await_ready() const { return IsMainThread(); }
    void await_suspend(std::coroutine_handle<> continuation) const;
    void await_resume() const {}
  };
  /// `co_await DownloadManager::WaitForMainThread()` in a worker's coroutine.
  struct WaitForMainThread {
    WaitForMainThreadAwaiter operator co_await() const { return {}; }
  };

 private:
  friend class DownloadManagerUpdater;
  struct State;
  static State& Shared();
  static void EnsureUpdater();
  static void DrainActions();
};

}  // namespace ostrel::packages
