/*
 * Schedules downloads: handlers queue in Add, or enter directly through Start, and move between
 * the sets of one shared State. The updater node calls Tick each frame, which steps the running
 * handlers, may start one from the queue, feeds the speed meter and drains the main-thread
 * actions. Stop, Pause and Resume change the sets first, then raise the hook, then call the
 * handler, so whoever is called back finds the sets already up to date.
 */
#include "packages/download/download_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <list>
#include <mutex>

#include "base/ordered_map.h"
#include "base/workers.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "engine/scene/stage_node.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

struct DownloadManager::State {
  std::recursive_mutex locker;
  // The list gives the starting order, first in first out, and the map the lookup by id. Both hold
  // the same handlers, so a change to one must be made to the other under the same lock.
  std::list<Ref<DownloadHandler>> waitDownloads;
  OrderedMap<int, Ref<DownloadHandler>> waitDownloadMap;
  std::list<Ref<DownloadHandler>> downloadingMap;
  OrderedMap<int, Ref<DownloadHandler>> pauseMap;
  // The last id given out. It is raised before use, so the first handler gets 1, and 0 is left to
  // mean that a handler has no id yet.
  int idCache = 0;

  // Separate from locker, so a worker that queues an action does not wait for a thread that is
  // busy with the sets.
  std::mutex callbackLock;
  std::deque<std::function<void()>> mainthreadCallback;

  SpeedInvoker speedInvoker;
  const Ref<SpeedLimiter> SpeedLimit = New<SpeedLimiter>();
  Weak<StageNode> updaterNode;

  Ref<DownloadHandler> FindDownloading(int id) const {
    auto found = std::ranges::find_if(downloadingMap, [&](const auto& h) { return h->Id == id; });
    return found == downloadingMap.end() ? Ref<DownloadHandler>() : *found;
  }
  bool RemoveDownloading(int id) {
    return std::erase_if(downloadingMap, [&](const auto& h) { return h->Id == id; }) > 0;
  }
  void RemoveWaiting(int id) {
    waitDownloadMap.Remove(id);
    std::erase_if(waitDownloads, [&](const auto& h) { return h->Id == id; });
  }
};

namespace {

void LogFailure(std::string_view what, const std::exception& error) {
  Console::LogError(fmt::format("{}: {}", what, FullText(error)));
}

[[noreturn]] void ThrowSameId() { Throw(ErrorKind::InvalidOperation, "相同Id的任务已经存在"); }

}  // namespace

// The state is never destroyed: workers may still hand actions over while statics die.
DownloadManager::State& DownloadManager::Shared() {
  static State& state = *new State;
  return state;
}

void DownloadManager::EnsureUpdater() {
  State& state = Shared();
  // Off the main thread or outside play no node is made and the caller goes on without one; a
  // later Add or Start on the main thread during play tries again.
  if (state.updaterNode || !MainThread::IsCurrent() || !Application::IsPlaying()) return;
  Weak<StageNode> node = StageNode::Create("DownloadManager");
  node->SetHidden(true);
  node->KeepAcrossScenes();
  node->AddComponent<DownloadManagerUpdater>();
  state.updaterNode = node;
}

bool DownloadManager::IsMainThread() { return MainThread::IsCurrent(); }

const Ref<SpeedLimiter>& DownloadManager::GetSpeedLimit() { return Shared().SpeedLimit; }

int DownloadManager::GetSpeed() { return Shared().speedInvoker.GetSpeed(); }

int DownloadManager::WaitingCount() {
  State& state = Shared();
  const std::lock_guard lock(state.locker);
  return static_cast<int>(state.waitDownloads.size());
}

int DownloadManager::DownloadingCount() {
  State& state = Shared();
  const std::lock_guard lock(state.locker);
  return static_cast<int>(state.downloadingMap.size());
}

int DownloadManager::PausedCount() {
  State& state = Shared();
  const std::lock_guard lock(state.locker);
  return static_cast<int>(state.pauseMap.size());
}

int DownloadManager::Add(const Ref<DownloadHandler>& handler) {
  if (!handler) Throw(ErrorKind::Argument, "handler");
  if (handler->Id > 0) {
    Throw(ErrorKind::Argument,
          fmt::format("DownloadHandler.Id是:{},可能已经在下载中了", handler->Id));
  }
  EnsureUpdater();
  State& state = Shared();
  const std::lock_guard lock(state.locker);
  handler->Id = ++state.idCache;
  state.waitDownloads.push_back(handler);
  state.waitDownloadMap.Set(handler->Id, handler);
  return handler->Id;
}

void DownloadManager::Remove(int id) {
  State& state = Shared();
  {
    const std::lock_guard lock(state.locker);
    // A waiting handler just drops out of the queue, with no hook and no call to its own Stop. The
    // lock ends with this block, so that the hook in Stop does not run under it.
    if (state.waitDownloadMap.Contains(id)) return state.RemoveWaiting(id);
  }
  Stop(id);
}

Ref<DownloadHandler> DownloadManager::Get(int id) {
  State& state = Shared();
  const std::lock_guard lock(state.locker);
  if (const auto* waiting = state.waitDownloadMap.Find(id)) return *waiting;
  if (auto downloading = state.FindDownloading(id)) return downloading;
  if (const auto* paused = state.pauseMap.Find(id)) return *paused;
  return {};
}

bool DownloadManager::TryGetDownloadingHandler(int id, Ref<DownloadHandler>& handler) {
  State& state = Shared();
  const std::lock_guard lock(state.locker);
  // Overwrites the caller's handler even when nothing is found, leaving it empty.
  handler = state.FindDownloading(id);
  return bool(handler);
}

// The set operations change the sets under the lock and call the handler and the hooks after
// it, because a handler calls in here while it holds its own lock.

int DownloadManager::Start(const Ref<DownloadHandler>& handler) {
  if (!handler) Throw(ErrorKind::Argument, "handler");
  EnsureUpdater();
  State& state = Shared();
  enum class Then { Start, Resume } then = Then::Start;
  {
    const std::lock_guard lock(state.locker);
    handler->SetSpeedLimit(handler->GetSpeedLimit());
    if (handler->Id == 0) {
      handler->Id = ++state.idCache;
    } else if (const auto* waiting = state.waitDownloadMap.Find(handler->Id)) {
      if (*waiting != handler) ThrowSameId();
      state.RemoveWaiting(handler->Id);
    }
    if (auto running = state.FindDownloading(handler->Id)) {
      if (running != handler) ThrowSameId();
    } else if (const auto* paused = state.pauseMap.Find(handler->Id)) {
      if (*paused != handler) ThrowSameId();
      then = Then::Resume;
    } else {
      // Reached with a new id, one just taken from the queue, or one that is in no set.
      // ConccurrentCount is not checked here: it holds back the queue in Tick, not a direct Start.
      state.downloadingMap.push_back(handler);
    }
  }
  if (then == Then::Resume) {
    handler->Resume();
  } else {
    InvokeEvent(OnStart, handler);
    handler->Start();
  }
  return handler->Id;
}

void DownloadManager::Stop(int id) {
  State& state = Shared();
  Ref<DownloadHandler> handler;
  {
    const std::lock_guard lock(state.locker);
    handler = state.FindDownloading(id);
    // Leaves its set before the handler is told. If the handler then calls Stop with this id in
    // turn, nothing is found and that call returns, so the hook is not raised twice.
    if (handler) {
      state.RemoveDownloading(id);
    } else if (const auto* paused = state.pauseMap.Find(id)) {
      // Copied before Remove, which ends the entry that the pointer refers to.
      handler = *paused;
      state.pauseMap.Remove(id);
    }
  }
  if (!handler) return;
  InvokeEvent(OnStop, handler);
  handler->Stop();
}

void DownloadManager::Pause(int id) {
  State& state = Shared();
  Ref<DownloadHandler> handler;
  {
    const std::lock_guard lock(state.locker);
    handler = state.FindDownloading(id);
    if (!handler) return;
    // Both sets change under one lock, so no other thread finds the handler in both or in neither.
    state.RemoveDownloading(id);
    state.pauseMap.Set(id, handler);
  }
  InvokeEvent(OnPause, handler);
  handler->Pause();
}

void DownloadManager::Resume(int id) {
  State& state = Shared();
  Ref<DownloadHandler> handler;
  {
    const std::lock_guard lock(state.locker);
    const auto* paused = state.pauseMap.Find(id);
    if (!paused) return;
    handler = *paused;
    state.pauseMap.Remove(id);
    state.downloadingMap.push_back(handler);
  }
  InvokeEvent(OnResume, handler);
  handler->Resume();
}

void DownloadManager::StopAll() {
  State& state = Shared();
  std::vector<Ref<DownloadHandler>> all;
  {
    const std::lock_guard lock(state.locker);
    // Works on a copy, since a handler's Stop may call back in here and change the sets. Waiting
    // handlers are not in it: they are dropped below without a Stop.
    all.assign(state.downloadingMap.begin(), state.downloadingMap.end());
    for (const auto& [id, handler] : state.pauseMap) all.push_back(handler);
  }
  for (const auto& handler : all) {
    handler->forceStop = true;
    try {
      handler->Stop();
    } catch (const std::exception& error) {
      LogFailure("stopping a download", error);
    }
  }
  {
    const std::lock_guard lock(state.locker);
    state.waitDownloads.clear();
    state.waitDownloadMap.Clear();
    state.downloadingMap.clear();
    state.pauseMap.Clear();
  }
  // With the sets just emptied, this step is there for the actions still queued: when the updater
  // is being destroyed, no later frame of it would run them.
  Tick(0);
}

void DownloadManager::Tick(float deltaTime) {
  State& state = Shared();
  std::vector<Ref<DownloadHandler>> running;
  {
    const std::lock_guard lock(state.locker);
    state.SpeedLimit->Tick(deltaTime);
    // A copy of the references, so handlers can come and go during the loop and stay alive while
    // they are stepped. One started below gets its first step in a later tick.
    running.assign(state.downloadingMap.begin(), state.downloadingMap.end());
  }
  // A handler may leave during its own tick, or make another one leave.
  const auto stillRunning = [&](const Ref<DownloadHandler>& handler) {
    const std::lock_guard lock(state.locker);
    return std::ranges::find(state.downloadingMap, handler) != state.downloadingMap.end();
  };
  for (const auto& handler : running) {
    if (!stillRunning(handler)) continue;
    try {
      handler->Tick(deltaTime);
    } catch (const std::exception& error) {
      LogFailure("download step", error);
    }
  }
  Ref<DownloadHandler> next;
  {
    const std::lock_guard lock(state.locker);
    // With 14 running, 14 < 15 lets one more start; with 15 the queue waits. Paused handlers do
    // not count. Ten queued handlers need at least ten ticks.
    if (!state.waitDownloads.empty() && state.downloadingMap.size() < ConccurrentCount) {
      next = state.waitDownloads.front();
      state.waitDownloads.pop_front();
      state.waitDownloadMap.Remove(next->Id);
    }
  }
  // Started outside the lock, since Start calls the hook and the handler. It has left the queue
  // already, so a Start that throws is logged and not repeated here.
  if (next) {
    try {
      Start(next);
    } catch (const std::exception& error) {
      LogFailure("starting a queued download", error);
    }
  }
  const auto onSpeedChanged = OnSpeedChanged;
  state.speedInvoker.Tick(deltaTime, [&](int speed) {
    if (auto call = onSpeedChanged) call(speed);
  });
  DrainActions();
}

void DownloadManager::DrainActions() {
  State& state = Shared();
  // Taken out in batches, so that workers can queue while actions run; actions queued by the
  // running ones still run in this drain, in order.
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      const std::lock_guard lock(state.callbackLock);
      batch.swap(state.mainthreadCallback);
    }
    if (batch.empty()) return;
    for (auto& action : batch) {
      try {
        action();
      } catch (const std::exception& error) {
        LogFailure("download main-thread action", error);
      }
    }
  }
}

void DownloadManager::MainThreadInvoke(std::function<void()> action) {
  if (!IsMainThread()) return MainThreadDelayInvoke(std::move(action));
  // Runs ahead of whatever is still queued, so it can overtake an action that a worker handed over
  // earlier. Errors are logged and do not reach the caller.
  try {
    action();
  } catch (const std::exception& error) {
    LogFailure("download main-thread action", error);
  }
}

void DownloadManager::MainThreadDelayInvoke(std::function<void()> action) {
  State& state = Shared();
  const std::lock_guard lock(state.callbackLock);
  state.mainthreadCallback.push_back(std::move(action));
}

void DownloadManager::OnReceiveData(int64_t length, bool isCachedData) {
  // Cached bytes did not come over the network now and would inflate the speed: after 300 cached
  // and 50 new bytes, 50 are counted.
  if (!isCachedData) Shared().speedInvoker.AddLength(length);
}

void DownloadManager::InvokeEvent(const HandlerHook& hook, const Ref<DownloadHandler>& handler) {
  // Called through a copy, so a hook may replace itself while it runs. Its exceptions end here, so
  // the handler call that follows in Start, Stop, Pause or Resume still takes place.
  auto call = hook;
  if (!call) return;
  try {
    call(handler);
  } catch (const std::exception& error) {
    LogFailure("download hook", error);
  }
}

void DownloadManager::WaitForMainThreadAwaiter::await_suspend(
    std::coroutine_handle<> continuation) const {
  // Should the hand-over fail, the work goes on where it is rather than never.
  try {
    // Once queued, the coroutine can resume on the main thread, and even finish, before this call
    // returns, so nothing of it may be touched after the hand-over.
    MainThreadDelayInvoke([continuation] { continuation.resume(); });
  } catch (const std::exception&) {
    continuation.resume();
  }
}

void DownloadManager::Describe(TypeBuilder<DownloadManager>& type) {
  type.StaticProperty("SpeedLimit", [] { return GetSpeedLimit(); })
      .StaticProperty("Speed", &GetSpeed)
      .StaticProperty("ConccurrentCount", [] { return static_cast<int>(ConccurrentCount); })
      .StaticField("OnSpeedChanged", &OnSpeedChanged)
      .StaticField("OnStart", &OnStart)
      .StaticField("OnPause", &OnPause)
      .StaticField("OnResume", &OnResume)
      .StaticField("OnStop", &OnStop)
      .StaticMethod("Get", &Get)
      .StaticMethod("Stop", &Stop)
      .StaticMethod("Pause", &Pause)
      .StaticMethod("Resume", &Resume)
      .StaticMethod("StopAll", &StopAll);
}

void DownloadManagerUpdater::Update() { DownloadManager::Tick(Time::DeltaTime()); }

// Once the updater is gone its frames no longer step the downloads, so they are stopped first,
// before the base class tears down.
void DownloadManagerUpdater::OnDestroy() {
  DownloadManager::StopAll();
  Super::OnDestroy();
}

void DownloadManagerUpdater::Describe(TypeBuilder<DownloadManagerUpdater>& /*type*/) {}

}  // namespace ostrel::packages
