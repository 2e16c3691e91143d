/*
 * Runs a download as a series of attempts and reports the outcome to receivers. A control
 * operation moves the state under one lock, or parks itself in nextOperate while another change is
 * under way. HandStartDownload builds an Attempt, and RunAttempt takes the address, looks at the
 * bytes in the sink and calls the transport on the pool or the main thread. FinishAttempt hands
 * the result to the main thread, where CompleteStep runs the parked operation or goes on to
 * DownloadFailed or DownloadSuccess. A failure that may be retried only sets retryDelay, and Tick
 * starts the next attempt when that has run out. Byte counts cross from the attempt's thread
 * through atomics that Tick empties.
 */
#include "packages/download/download_handler.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "base/clock.h"
#include "base/scope_exit.h"
#include "base/workers.h"
#include "engine/scene/console.h"
#include "packages/debug_info_collector.h"
#include "packages/download/download_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {

namespace {

using Clock = std::chrono::steady_clock;

/// The addresses that an attempt holds, so that two never write one sink at once.
class DownloadingUrls {
 public:
  /// Tests and adds in one step.
  bool TryHold(const std::string& url) {
    const std::lock_guard lock(lock_);
    // The second member is false when the address was already in the set, so the caller learns
    // that another attempt holds it.
    return urls_.insert(url).second;
  }
  void Release(const std::string& url) {
    const std::lock_guard lock(lock_);
    urls_.erase(url);
  }

 private:
  std::mutex lock_;
  std::unordered_set<std::string> urls_;
};

DownloadingUrls& downloadingUrls() {
  // Allocated and not deleted, so a pool thread that still runs while statics are destroyed at
  // exit can release its address.
  static DownloadingUrls& urls = *new DownloadingUrls;
  return urls;
}

void LogFailure(std::string_view what, const std::exception& error) {
  Console::LogError(fmt::format("{}: {}", what, FullText(error)));
}

constexpr std::string_view StateName(DownloadHandler::DownloadState state) {
  // Indexed by the enum's value, so the order must match the declaration of DownloadState: Stoped
  // is 4 and reads names[4].
  constexpr std::string_view names[] = {"None",   "Downloading", "CancelDownloading",
                                        "Paused", "Stoped",      "Completed"};
  return names[static_cast<int>(state)];
}

constexpr std::string_view OperateName(DownloadHandler::NextOperate operate) {
  // Same rule as StateName: Pause is 3 in NextOperate and so must be the fourth name.
  constexpr std::string_view names[] = {"None", "Start", "Stop", "Pause", "Resume"};
  return names[static_cast<int>(operate)];
}

}  // namespace

/// One attempt. It owns what it touches, so the handler may be dropped while it runs.
struct DownloadHandler::Attempt {
  Ref<DownloadHandler> handler;
  Ref<DownloadFileSaver> saver;
  /// The limiter that it joined, which it leaves, whatever the handler's limiter is by then.
  Ref<SpeedLimiter> limiter;
  // Set again in HandDownloading, so the measured cost runs from the hand-over and includes the
  // wait for a free address.
  Clock::time_point start = Clock::now();
  /// Raised by a pause, a stop and shutdown; wakes the waits.
  Cancellation cancel;
  // Taken once from MultiThreadSupport. It decides both where RunAttempt is sent and whether it
  // may sleep there.
  bool onPool = false;
  // True only while this attempt has its own entry in the set. Releasing without it would drop the
  // hold of another attempt on the same address.
  bool urlHeld = false;
  // With discardedCache it tells FinishAttempt whether this attempt made progress that lasts,
  // which resets the count of attempts.
  std::atomic<bool> wroteData{false};
  std::atomic<bool> discardedCache{false};
  // The first to exchange this to true finishes the attempt. A second answer, or an exception
  // after the answer, then finds it true and does not finish it again.
  std::atomic<bool> answered{false};
  /// On the running clock, as the request's own deadline: a game stopped in the background does not
  /// time out for the stop.
  std::atomic<double> deadline{std::numeric_limits<double>::infinity()};
};

SimpleObjectPool<DownloadHandler::Buffer_>& DownloadHandler::bufferPool() {
  static SimpleObjectPool<Buffer_>& pool = *new SimpleObjectPool<Buffer_>(
      1, [] { return std::make_shared<Buffer_>(static_cast<size_t>(BUFFER_LENGTH)); });
  return pool;
}

// Inside the initializer, saver is the parameter, which hides the member. A null one is replaced
// here, so the rest of the class uses the member without a check.
DownloadHandler::DownloadHandler(std::string url, Ref<DownloadFileSaver> saver)
    : Url(std::move(url)),
      saver(saver ? std::move(saver) : Ref<DownloadFileSaver>(New<MemorySaver>())) {
  if (Url.empty()) Throw(ErrorKind::Argument, "url");
}

DownloadHandler::~DownloadHandler() = default;

std::shared_ptr<DownloadHandler::Attempt> DownloadHandler::CurrentAttempt() const {
  // The pool reads attempt_ while the main thread may replace it. The result is null once the last
  // closure holding the attempt is gone, so callers have to test it.
  const std::lock_guard lock(attemptLock_);
  return attempt_.lock();
}

void DownloadHandler::SetAttempt(std::shared_ptr<Attempt> attempt) {
  const std::lock_guard lock(attemptLock_);
  attempt_ = std::move(attempt);
}

// Receivers.

void DownloadHandler::AddReceiver(const Ref<IDownloadHandlerReceiver>& receiver) {
  if (receiver) receivers.Add(Weak<IDownloadHandlerReceiver>(receiver));
}

void DownloadHandler::TryAddReceiver(const Ref<IDownloadHandlerReceiver>& receiver) {
  if (receiver && !ContainsReceiver(receiver)) AddReceiver(receiver);
}

void DownloadHandler::RemoveReceiver(const Ref<IDownloadHandlerReceiver>& receiver) {
  receivers.Remove(Weak<IDownloadHandlerReceiver>(receiver));
}

bool DownloadHandler::ContainsReceiver(const Ref<IDownloadHandlerReceiver>& receiver) const {
  return receivers.Contains(Weak<IDownloadHandlerReceiver>(receiver));
}

template <class Notify>
void DownloadHandler::NotifyReceivers(const Notify& notify) {
  // Keeps the handler alive through the loop, since a receiver may drop the last other reference
  // to it.
  const Ref<DownloadHandler> self(this);
  for (const auto& weak : receivers.GetEnumerator()) {
    // A receiver whose owner has let it go locks to null and is skipped. One that throws is
    // logged, and those after it are still told.
    const Ref<IDownloadHandlerReceiver> receiver = weak.Lock();
    if (!receiver) continue;
    try {
      notify(*receiver, self);
    } catch (const std::exception& error) {
      LogFailure("download receiver", error);
    }
  }
}

// Properties.

int DownloadHandler::GetSpeed() const {
  const Ref<SpeedLimiter> limiter = GetSpeedLimit();
  // INT_MAX stands for no limit, as it does for the buffer length of a transport without buffers.
  return limiter ? limiter->GetSpeed() : INT_MAX;
}

int DownloadHandler::GetBufferLength() const { return IsUseBuffer() ? BUFFER_LENGTH : INT_MAX; }

Ref<SpeedLimiter> DownloadHandler::GetSpeedLimit() const {
  const std::lock_guard lock(attemptLock_);
  return speedLimit ? speedLimit : DownloadManager::GetSpeedLimit();
}

void DownloadHandler::SetSpeedLimit(const Ref<SpeedLimiter>& limiter) {
  const std::lock_guard lock(attemptLock_);
  // A running attempt keeps the limiter that it joined, and GetNowLoadLeng asks that one, so a new
  // limiter paces from the next attempt on.
  speedLimit = limiter;
}

float DownloadHandler::GetProgress() const {
  const int64_t total = TotalLength.load();
  // The division is done in double, as a float cannot hold large byte counts exactly. 3145728 of
  // 4194304 bytes gives 0.75.
  return total == 0 ? 0.0f
                    : static_cast<float>(static_cast<double>(downloadedLength.load()) /
                                         static_cast<double>(total));
}

void DownloadHandler::SetDownloadedLength(int64_t length) {
  downloadedLength = length;
  NotifyProgressChanged();
}

Ref<Object> DownloadHandler::GetUserData() const {
  return isOwnUserData ? Ref<Object>(const_cast<DownloadHandler*>(this)) : userData;
}

void DownloadHandler::SetUserData(const Ref<Object>& data) {
  isOwnUserData = data == this;
  userData = isOwnUserData ? nullptr : data;
}

void DownloadHandler::SetInterruptRecovery(bool value) {
  interruptRecovery = value && SupportInterruptRecovery();
}

// Control operations.

void DownloadHandler::Start() {
  // The lock is recursive because Start calls Resume, and because receivers told under the lock
  // may call a control operation from their callback.
  const std::lock_guard lock(locker);
  switch (state.load()) {
    case DownloadState::None:
    case DownloadState::Stoped:
    case DownloadState::Completed:
      // Completed includes the wait before a retry. The new attempt then begins without that wait,
      // and HandDownloading clears retryDelay.
      return Begin();
    case DownloadState::CancelDownloading:
      // Overwrites a parked pause or stop: the last request made during a cancellation is the one
      // that runs.
      nextOperate = NextOperate::Start;
      return;
    case DownloadState::Paused:
      return Resume();
    case DownloadState::Downloading:
      return;
  }
}

void DownloadHandler::Pause() {
  const std::lock_guard lock(locker);
  switch (state.load()) {
    case DownloadState::None:
    case DownloadState::CancelDownloading:
      // From None this matters only while Begin is telling receivers of the first start, because
      // Begin clears nextOperate when it sets out.
      nextOperate = NextOperate::Pause;
      return;
    case DownloadState::Downloading:
      if (isStateHanding) {
        nextOperate = NextOperate::Pause;
      } else if (nextOperate != NextOperate::Pause) {
        CancelFor(NextOperate::Pause);
      }
      return;
    case DownloadState::Completed:
      // A pending retry is dropped, and the next attempt waits for a resume.
      if (!isStateHanding && retryDelay > 0) {
        retryDelay = 0;
        state = DownloadState::Paused;
        DownloadManager::Pause(Id);
      }
      return;
    case DownloadState::Paused:
    case DownloadState::Stoped:
      return;
  }
}

void DownloadHandler::Resume() {
  const std::lock_guard lock(locker);
  switch (state.load()) {
    case DownloadState::CancelDownloading:
      if (nextOperate == NextOperate::Pause) {
        // Only a parked pause is turned round; a parked stop or start stays. The old attempt still
        // ends, and HandNextState then makes a new one.
        nextOperate = NextOperate::Resume;
        NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnResume(h); });
      }
      return;
    case DownloadState::Paused:
      if (isStateHanding) {
        // The state is still Paused while DoResume notifies, so a resume from a receiver lands
        // here and DoResume then goes on as usual.
        nextOperate = NextOperate::Resume;
      } else {
        DoResume();
      }
      return;
    default:
      return;
  }
}

void DownloadHandler::Stop() {
  const std::lock_guard lock(locker);
  switch (state.load()) {
    case DownloadState::None:
      // Outside a running Begin there is nothing to stop in this state.
      if (isStateHanding) nextOperate = NextOperate::Stop;
      return;
    case DownloadState::Downloading:
      if (isStateHanding) {
        nextOperate = NextOperate::Stop;
      } else {
        CancelFor(NextOperate::Stop);
      }
      return;
    case DownloadState::CancelDownloading:
      // Replaces a parked pause too: the attempt ends, and then the handler stops.
      nextOperate = NextOperate::Stop;
      return;
    case DownloadState::Paused:
      if (isStateHanding) {
        nextOperate = NextOperate::Stop;
      } else {
        StopPaused();
      }
      return;
    case DownloadState::Completed:
      if (isStateHanding) {
        nextOperate = NextOperate::Stop;
      } else if (retryDelay > 0) {
        // No attempt is in flight during the retry delay, so the stop is completed here and not
        // through CancelFor. Leaving Completed with a zero delay keeps Tick from starting the
        // retry.
        retryDelay = 0;
        state = DownloadState::Stoped;
        downloadingTimes = 0;
        DownloadManager::Stop(Id);
        NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnStop(h); });
      }
      return;
    case DownloadState::Stoped:
      return;
  }
}

void DownloadHandler::Begin() {
  if (isStateHanding) {
    nextOperate = NextOperate::Start;
    return;
  }
  // While this is set, operations called from OnStart are parked instead of changing the state
  // under Begin's feet. On a first start, a receiver that calls Pause leaves Pause in nextOperate,
  // so HandNextState sets Paused and no attempt is made.
  isStateHanding = true;
  nextOperate = NextOperate::None;
  // A handler that the scheduler's stop-all ended may be started again, and then runs normally.
  forceStop = false;
  {
    // Clears the flag on an exception too; otherwise each later operation would be parked with
    // nothing to run it.
    ScopeExit handed([this] { isStateHanding = false; });
    // Assigned before the receivers are told, because the later calls to DownloadManager name the
    // handler by this id.
    Id = DownloadManager::Start(Ref(this));
    NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnStart(h); });
  }
  if (nextOperate == NextOperate::None || nextOperate == NextOperate::Start) {
    nextOperate = NextOperate::None;
    HandStartDownload();
  } else {
    HandNextState();
  }
}

void DownloadHandler::DoResume() {
  // Same bracket as in Begin. The state stays Paused during OnResume, so a Stop from a receiver is
  // parked and run below, while a Pause has no effect.
  isStateHanding = true;
  nextOperate = NextOperate::None;
  {
    ScopeExit handed([this] { isStateHanding = false; });
    DownloadManager::Resume(Id);
    NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnResume(h); });
  }
  if (nextOperate == NextOperate::None || nextOperate == NextOperate::Resume) {
    nextOperate = NextOperate::None;
    HandStartDownload();
  } else {
    HandNextState();
  }
}

void DownloadHandler::StopPaused() {
  isStateHanding = true;
  ScopeExit handed([this] { isStateHanding = false; });
  // Nothing runs while paused, so the stop needs no cancellation. The state is set first so that
  // receivers of OnStop already see Stoped.
  state = DownloadState::Stoped;
  downloadingTimes = 0;
  DownloadManager::Stop(Id);
  NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnStop(h); });
}

void DownloadHandler::CancelFor(NextOperate operate) {
  isStateHanding = true;
  ScopeExit handed([this] { isStateHanding = false; });
  // State and parked operation are set before the cancellation is raised: the attempt may wake on
  // the pool at once, and CompleteStep has to find the operation parked when the result arrives.
  state = DownloadState::CancelDownloading;
  nextOperate = operate;
  if (auto attempt = CurrentAttempt()) attempt->cancel.Cancel();
  try {
    OnCancelDownloading();
  } catch (const std::exception& error) {
    LogFailure("OnCancelDownloading", error);
  }
  if (operate == NextOperate::Pause) {
    // A pause is told when it is asked for, although the state turns to Paused only after the
    // attempt has ended. A stop is told later, from HandNextState.
    NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnPause(h); });
  }
}

void DownloadHandler::HandleDownloadingCancel() {
  const std::lock_guard lock(locker);
  // Parks nothing, unlike CancelFor, so a Canceled result leaves the handler in Completed with no
  // retry and no OnStop.
  state = DownloadState::CancelDownloading;
  if (auto attempt = CurrentAttempt()) attempt->cancel.Cancel();
  OnCancelDownloading();
}

void DownloadHandler::HandNextState() {
  // Taken and cleared in one step before acting, so it runs once and the callbacks below may park
  // another.
  const NextOperate operate = std::exchange(nextOperate, NextOperate::None);
  switch (operate) {
    case NextOperate::Stop:
      state = DownloadState::Stoped;
      DownloadManager::Stop(Id);
      downloadingTimes = 0;
      NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnStop(h); });
      return;
    case NextOperate::Pause:
      // A pause that came through CancelFor has told its receivers already, so no OnPause follows
      // here.
      state = DownloadState::Paused;
      DownloadManager::Pause(Id);
      return;
    case NextOperate::Resume:
      // The pause was taken back after the attempt had been cancelled, so the download goes on
      // with a fresh attempt.
      DownloadManager::Resume(Id);
      HandStartDownload();
      return;
    case NextOperate::Start:
      HandStartDownload();
      return;
    case NextOperate::None:
      return;
  }
}

// One attempt.

void DownloadHandler::HandStartDownload() {
  // Clears what the last attempt reported. downloadingTimes is left alone, since it counts across
  // the attempts of one download.
  IsDone = false;
  IsNormalDone = false;
  state = DownloadState::Downloading;
  ErrorCode = 0;
  ErrorMessage.clear();
  receiveDataCache = 0;

  auto attempt = std::make_shared<Attempt>();
  attempt->handler = Ref(this);
  attempt->saver = saver;
  attempt->limiter = GetSpeedLimit();
  attempt->onPool = MultiThreadSupport();
  if (attempt->limiter) attempt->limiter->AddSpeedRestricted(Ref<ISpeedRestricted>(Ref(this)));
  if (IsUseBuffer() && !Buffer) Buffer = bufferPool().Spwan();
  // Published before the transport's first step, which may ask for the attempt's cancellation or
  // set its deadline. The handler keeps only a weak reference, so the local pointer holds the
  // attempt until HandDownloading passes it to a closure.
  SetAttempt(attempt);

  try {
    OnBeforeDownloading();
  } catch (const std::exception& error) {
    LogFailure("OnBeforeDownloading", error);
    HandEndDownload();
    // Has to come before DownloadFailed, because Tick starts a retry only from Completed.
    state = DownloadState::Completed;
    DownloadFailed(DownloadErrorCode::InnerError, "OnBeforeDownloading异常");
    return;
  }
  HandDownloading();
}

void DownloadHandler::HandDownloading() {
  // Counts the attempt that is about to run, so the value is 1 during the first one.
  ++downloadingTimes;
  retryDelay = 0;
  const std::shared_ptr<Attempt> attempt = CurrentAttempt();
  if (!attempt) return;
  attempt->start = Clock::now();
  if (attempt->onPool) {
    // The closure owns the attempt, and through it the handler, until the work is done.
    Workers::Run([attempt] { attempt->handler->RunAttempt(attempt); });
  } else {
    DownloadManager::MainThreadDelayInvoke([attempt] { attempt->handler->RunAttempt(attempt); });
  }
}

// May be entered several times for one attempt: on the main thread it posts itself again until the
// address is free. After that it asks the sink what it holds and either finishes early or calls
// the transport.
void DownloadHandler::RunAttempt(const std::shared_ptr<Attempt>& attempt) {
  try {
    while (!attempt->urlHeld) {
      attempt->urlHeld = downloadingUrls().TryHold(Url);
      if (attempt->urlHeld) break;
      // An attempt that waits for its address has not reached the transport, so it must notice a
      // cancel or a shutdown by itself.
      if (state == DownloadState::CancelDownloading || forceStop || attempt->cancel.IsCancelled()) {
        return FinishAttempt(attempt, DownloadResult::Canceled);
      }
      if (!attempt->onPool) {
        // The main thread never sleeps: look again at the next drain of a later frame.
        MainThread::Post([attempt] { attempt->handler->RunAttempt(attempt); });
        return;
      }
      // Waits at most 0.05 seconds, and less when cancelled; the loop then tests both conditions
      // again.
      attempt->cancel.Sleep(0.05);
    }

    int64_t cached = 0;
    attempt->saver->Initialize(interruptRecovery, cached);
    // With 1000 bytes expected, a sink holding 1200 is cleared and the attempt fails, one holding
    // 1000 is a success without the transport, and one holding 400 goes on from byte 400. Without
    // an expected length the transport has to judge the kept bytes.
    if (cached >= 1 && ExpectTotalLength) {
      if (cached > *ExpectTotalLength) {
        attempt->saver->DownloadCompleted(false);
        return FinishEarly(attempt,
                           DownloadResult::Failed(DownloadErrorCode::LocalDataException,
                                                  fmt::format("本地数据长度超过了最大长度了:{}>{}",
                                                              cached, *ExpectTotalLength),
                                                  true));
      }
      if (cached == *ExpectTotalLength) {
        attempt->saver->DownloadCompleted(true);
        downloadedLength = cached;
        NotifyProgressChanged();
        return FinishEarly(attempt, std::nullopt);
      }
    }
    downloadedLength = cached;
    NotifyProgressChanged();
    // Kept bytes are counted apart from fresh ones, so that receivers get them with the cached
    // flag.
    if (cached >= 1) ReceiveData(cached, true);
    // A cancel may have come while the sink was being opened, and the transport has not begun yet.
    if (state == DownloadState::CancelDownloading || forceStop) {
      return FinishAttempt(attempt, DownloadResult::Canceled);
    }
    OnDownloading(cached, [attempt](DownloadResult result) {
      if (attempt->answered.exchange(true)) return;
      attempt->handler->FinishAttempt(attempt, std::move(result));
    });
  } catch (const std::exception& error) {
    // If the transport answered before it threw, the attempt is already being finished, and the
    // exception is passed on instead.
    if (attempt->answered.exchange(true)) throw;
    FailAttempt(attempt, error);
  } catch (...) {
    if (!attempt->answered.exchange(true)) {
      FailAttempt(attempt, Error(ErrorKind::Application, "unknown failure"));
    }
    throw;
  }
}

void DownloadHandler::FailAttempt(const std::shared_ptr<Attempt>& attempt,
                                  const std::exception& error) {
  LogFailure("OnDownloading", error);
  // A raised failure discards the cache, and still lets a parked operation run first.
  FinishAttempt(attempt,
                DownloadResult::Failed(DownloadErrorCode::InnerError, "OnDownloading异常", true));
}

void DownloadHandler::FinishAttempt(const std::shared_ptr<Attempt>& attempt,
                                    DownloadResult result) {
  // Up to the hand-over this runs on the thread that answers; the rest touches handler state and
  // runs on the main thread.
  LastDownloadCostTime = Clock::now() - attempt->start;
  if (attempt->urlHeld) downloadingUrls().Release(Url);
  attempt->urlHeld = false;
  if (forceStop) {
    try {
      // At shutdown the sink is closed right here, with no state change and no notification. Kept
      // bytes survive only when the download can be resumed.
      if (!interruptRecovery) attempt->saver->DownloadCompleted(false);
      attempt->saver->Release();
    } catch (const std::exception& error) {
      LogFailure("saver release", error);
    }
    return;
  }
  DownloadManager::MainThreadInvoke([attempt, result = std::move(result)] {
    DownloadHandler& self = *attempt->handler;
    self.HandEndDownload();
    bool discarded = attempt->discardedCache;
    try {
      // A success completes the sink, and a failure that asks for it, or a download that cannot
      // resume, clears it. Otherwise the sink is only released, and the next attempt goes on from
      // its bytes.
      if (result.ResultState == DownloadResultState::Success) {
        attempt->saver->DownloadCompleted(true);
      } else if (result.ClearDownloadCache || !self.interruptRecovery) {
        attempt->saver->DownloadCompleted(false);
        discarded = true;
      }
      attempt->saver->Release();
    } catch (const std::exception& error) {
      LogFailure("saver release exception", error);
      try {
        self.OnAfterDownloading();
      } catch (const std::exception& after) {
        LogFailure("OnAfterDownloading", after);
      }
      // A sink that could not be completed or released turns even a successful transfer into a
      // failure, which may be retried.
      self.state = DownloadState::Completed;
      self.DownloadFailed(DownloadErrorCode::InnerError, "saver release exception");
      return;
    }
    // Only bytes that were written and kept count as progress, so that a sink that cannot keep
    // anything still runs out of attempts.
    if (attempt->wroteData && !discarded && self.interruptRecovery) self.downloadingTimes = 0;
    self.CompleteStep(attempt, result);
  });
}

// Ends an attempt that the kept bytes have decided. RunAttempt has already told the sink the
// outcome, so it is only released here, and an empty failure means success.
void DownloadHandler::FinishEarly(const std::shared_ptr<Attempt>& attempt,
                                  std::optional<DownloadResult> failure) {
  if (attempt->urlHeld) downloadingUrls().Release(Url);
  attempt->urlHeld = false;
  // The transport was not called on this path. Setting this keeps the handlers in RunAttempt from
  // finishing the attempt a second time if something later throws.
  attempt->answered = true;
  DownloadManager::MainThreadInvoke([attempt, failure = std::move(failure)] {
    DownloadHandler& self = *attempt->handler;
    self.HandEndDownload();
    try {
      attempt->saver->Release();
      self.OnAfterDownloading();
    } catch (const std::exception& error) {
      LogFailure("finishing a cached download", error);
    }
    self.LastDownloadCostTime = Clock::now() - attempt->start;
    self.state = DownloadState::Completed;
    if (failure) {
      self.DownloadFailed(failure->ErrorCode, failure->ErrorMessage);
    } else {
      self.DownloadSuccess();
    }
  });
}

void DownloadHandler::CompleteStep(const std::shared_ptr<Attempt>& /*attempt*/,
                                   const DownloadResult& result) {
  // Tick delivers counts only while downloading, so what is left has to go out before the state
  // changes and before the final notifications.
  DeliverReceivedData();
  const std::lock_guard lock(locker);
  // Tested before the state is overwritten on the next line, since a cancelled attempt arrives
  // here as CancelDownloading.
  if (state == DownloadState::Downloading && nextOperate == NextOperate::None) IsNormalDone = true;
  state = DownloadState::Completed;
  try {
    OnAfterDownloading();
  } catch (const std::exception& error) {
    LogFailure("OnAfterDownloading", error);
    // A failure in the transport's last step replaces the result, even a success.
    DownloadFailed(DownloadErrorCode::InnerError, "OnAfterDownloading异常");
    return;
  }
  // A parked operation goes before the result: a pause asked for as the last bytes arrive ends in
  // Paused, not in OnSuccess.
  if (nextOperate != NextOperate::None) return HandNextState();
  switch (result.ResultState) {
    case DownloadResultState::Failed:
      return DownloadFailed(result.ErrorCode, result.ErrorMessage);
    case DownloadResultState::Success:
      return DownloadSuccess();
    case DownloadResultState::Canceled:
      return;
  }
}

void DownloadHandler::HandEndDownload() {
  std::shared_ptr<Attempt> attempt = CurrentAttempt();
  if (attempt && attempt->limiter) {
    // Leaves the limiter stored in the attempt, since SetSpeedLimit may have changed the handler's
    // own meanwhile.
    attempt->limiter->RemveSpeedRestricted(Ref<ISpeedRestricted>(Ref(this)));
  }
  // The exchange empties Buffer, so a second call cannot put the same buffer into the pool twice.
  if (Buffer) bufferPool().Recycle(std::exchange(Buffer, nullptr));
}

void DownloadHandler::DownloadFailed(int code, const std::string& message) {
  // With RetryTimes at 5, failures that find the count at 1 to 5 are retried and the one at 6 is
  // final: six attempts in a row without lasting progress. A failed disk write is final at once.
  if (code != DownloadErrorCode::WriteDiskDataException && downloadingTimes <= RetryTimes) {
    // The floor matters because a retryDelay of 0 means that no retry is pending. A RetryDelay of
    // 0 becomes 0.1 and still leads to a retry.
    retryDelay = std::max(RetryDelay, 0.1f);
    return;
  }
  ErrorMessage = message;
  ErrorCode = code;
  // Holds the number of attempts, the first included, and is saved before the count is cleared.
  LastRetryTimes = downloadingTimes;
  IsSuccessed = false;
  downloadingTimes = 0;
  IsDone = true;
  {
    const std::lock_guard lock(locker);
    // The results and the state are final before the receivers are told, so a callback can read
    // them from the handler.
    state = DownloadState::Stoped;
    DownloadManager::Stop(Id);
  }
  NotifyReceivers(
      [&](IDownloadHandlerReceiver& r, const auto& h) { r.OnFailed(h, code, message); });
  NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnStop(h); });
}

void DownloadHandler::DownloadSuccess() {
  ErrorMessage.clear();
  ErrorCode = 0;
  LastRetryTimes = downloadingTimes;
  downloadingTimes = 0;
  IsSuccessed = true;
  IsDone = true;
  {
    const std::lock_guard lock(locker);
    state = DownloadState::Stoped;
    DownloadManager::Stop(Id);
  }
  NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnSuccess(h); });
  // Follows OnSuccess as it follows OnFailed, so a receiver can do its common clean-up in OnStop.
  NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnStop(h); });
}

// The per-frame step.

void DownloadHandler::Tick(float deltaTime) {
  const DownloadState now = state;
  if (now == DownloadState::Downloading) return DeliverReceivedData();
  if (now == DownloadState::Completed && retryDelay > 0) {
    // With a delay of 1 and frames of 0.25, three ticks leave 0.75, 0.5 and 0.25, and the fourth
    // reaches 0 and starts the attempt.
    if (retryDelay - deltaTime <= 0) {
      const std::lock_guard lock(locker);
      HandStartDownload();
    } else {
      retryDelay -= deltaTime;
    }
  }
}

void DownloadHandler::DeliverReceivedData() {
  // Reads and clears in one atomic step, so bytes that the pool adds meanwhile wait for the next
  // delivery. Chunks of 300 and 200 within one frame arrive as a single call with 500.
  if (const int64_t cached = receiveCacheDataCache.exchange(0); cached > 0) {
    NotifyReceivers([&](IDownloadHandlerReceiver& r, const auto& h) {
      r.OnReceiveData(h, static_cast<uint64_t>(cached), true);
    });
  }
  if (const int64_t fresh = receiveDataCache.exchange(0); fresh > 0) {
    NotifyReceivers([&](IDownloadHandlerReceiver& r, const auto& h) {
      r.OnReceiveData(h, static_cast<uint64_t>(fresh), false);
    });
  }
}

// For transports.

void DownloadHandler::ReceiveData(int64_t length, bool isCachedData) {
  // A cached length is the whole amount in the sink and is assigned; a fresh one is added. After
  // 400 kept bytes, a chunk of 100 gives 500.
  if (isCachedData) {
    downloadedLength = length;
    receiveCacheDataCache += length;
  } else {
    downloadedLength += length;
    receiveDataCache += length;
  }
  NotifyProgressChanged();
  DownloadManager::OnReceiveData(length, isCachedData);
}

void DownloadHandler::NotifyProgressChanged() {
  NotifyReceivers([](IDownloadHandlerReceiver& r, const auto& h) { r.OnProgressChanged(h); });
}

void DownloadHandler::WriteData(std::span<const char> buffer, int64_t position, int64_t length,
                                bool colloctLength) {
  if (auto attempt = CurrentAttempt()) attempt->wroteData = true;
  // With colloctLength false the transport has to count the bytes itself through ReceiveData.
  if (colloctLength) ReceiveData(length, false);
  saver->Write(buffer, position, length);
}

bool DownloadHandler::WriteDataWithSpeedLimit(std::span<const char> buffer, int64_t position,
                                              int64_t length) {
  const std::shared_ptr<Attempt> attempt = CurrentAttempt();
  if (attempt) attempt->wroteData = true;
  // The whole chunk is written first, and the pacing comes from returning late, which keeps the
  // transport from reading on. For 100000 bytes and a first grant of 65536, the second round
  // counts the other 34464.
  saver->Write(buffer, position, length);
  int64_t remaining = length;
  while (remaining > 0) {
    const int quota = GetNowLoadLeng(static_cast<int>(std::min<int64_t>(remaining, INT_MAX)));
    // Shut down as well: the waits for grants then end at once.
    if (state == DownloadState::CancelDownloading) return false;
    // GetNowLoadLeng returns 1 when its wait is cancelled, and that byte must not be counted as a
    // grant.
    if (attempt && attempt->cancel.IsCancelled()) return false;
    // The quota is INT_MAX for a transport without buffers, so it is cut to what is left.
    const int64_t taken = std::min<int64_t>(quota, remaining);
    ReceiveData(taken, false);
    remaining -= taken;
  }
  return true;
}

void DownloadHandler::RestartFromZero() {
  // Tells FinishAttempt that the kept bytes are gone, so this attempt does not reset the count and
  // repeated restarts still run out of retries.
  if (auto attempt = CurrentAttempt()) attempt->discardedCache = true;
  int64_t cached = 0;
  saver->Initialize(false, cached);
  downloadedLength = 0;
  NotifyProgressChanged();
}

Cancellation DownloadHandler::AttemptCancellation() const {
  const std::shared_ptr<Attempt> attempt = CurrentAttempt();
  // Without an attempt the caller gets a new object that nothing in this class raises.
  return attempt ? attempt->cancel : Cancellation();
}

void DownloadHandler::SetAttemptDeadline(double seconds) {
  if (auto attempt = CurrentAttempt()) {
    // Stored as a point in time: at 100 running seconds, a limit of 30 gives 130. Until it is set
    // the deadline is infinite and no wait times out.
    attempt->deadline = base::RunningSeconds() + seconds;
  }
}

// Blocks until the limiter grants something and returns at least 1. On a cancel it returns 1
// without a grant, so callers have to test for cancellation before using the value.
int DownloadHandler::GetNowLoadLeng(int expected) {
  if (expected <= 0 || state == DownloadState::CancelDownloading) return 1;
  if (!IsUseBuffer()) return INT_MAX;
  const std::shared_ptr<Attempt> attempt = CurrentAttempt();
  const Ref<SpeedLimiter> limiter = attempt ? attempt->limiter : GetSpeedLimit();
  if (!limiter) return expected;
  const Ref<ISpeedRestricted> self(Ref(this));
  bool waited = false;
  for (;;) {
    if (const int quota = limiter->GetQuota(self, expected); quota > 0) return quota;
    // Two windows may end inside one wait, which takes the admission away each time: after a
    // wait, a second request at once is served under the limiter's own rules.
    if (waited) {
      if (const int quota = limiter->GetQuota(self, expected); quota > 0) return quota;
    }
    if (state == DownloadState::CancelDownloading) return 1;
    // The time limit covers every read of the body, and so this wait too: a grant that comes
    // after it must not let the attempt end as a success.
    if (attempt && base::RunningSeconds() >= attempt->deadline.load()) {
      // Leaves through the transport's OnDownloading; if it is not caught there, RunAttempt turns
      // it into a failed attempt.
      Throw(ErrorKind::Timeout, "the attempt has run out of time waiting for its speed limit");
    }
    // Sleep returns false when the attempt is cancelled, which ends the wait before its 0.02
    // seconds are over.
    if (attempt ? !attempt->cancel.Sleep(0.02) : !Cancellation().Sleep(0.02)) return 1;
    waited = true;
  }
}

void DownloadHandler::WriteDebugInfo(DebugInfoCollector& collector) const {
  collector.Write(fmt::format("state:{},nextOperate:{},downloadingTimes:{},retryDelay:{}",
                              StateName(state), OperateName(nextOperate), downloadingTimes.load(),
                              retryDelay));
}

void DownloadHandler::Describe(TypeBuilder<DownloadHandler>& type) {
  // Atomic members go through lambdas that load them, because an atomic cannot be copied out as a
  // plain field can.
  type.Implements<ISpeedRestricted>()
      .Method("Start", &Self::Start)
      .Method("Pause", &Self::Pause)
      .Method("Resume", &Self::Resume)
      .Method("Stop", &Self::Stop)
      .Method("AddReceiver", &Self::AddReceiver)
      .Method("TryAddReceiver", &Self::TryAddReceiver)
      .Method("RemoveReceiver", &Self::RemoveReceiver)
      .Method("ContainsReceiver", &Self::ContainsReceiver)
      .Method("ResetRetryTimes", &Self::ResetRetryTimes)
      .Property(
          "RetryTimes", [](const DownloadHandler& h) { return h.RetryTimes.load(); },
          [](DownloadHandler& h, int times) { h.RetryTimes = times; })
      .Field("RetryDelay", &Self::RetryDelay)
      .Property("UserData", &Self::GetUserData, &Self::SetUserData)
      .Property("Url", [](const DownloadHandler& h) { return h.Url; })
      .Property("Id", [](const DownloadHandler& h) { return h.Id; })
      .Property("DownloadedLength", &Self::GetDownloadedLength)
      .Property("TotalLength", [](const DownloadHandler& h) { return h.TotalLength.load(); })
      .Property("Progress", &Self::GetProgress)
      .Property("IsDone", [](const DownloadHandler& h) { return h.IsDone.load(); })
      .Property("IsSuccessed", [](const DownloadHandler& h) { return h.IsSuccessed.load(); })
      .Property("IsNormalDone", [](const DownloadHandler& h) { return h.IsNormalDone.load(); })
      .Property("ErrorCode", [](const DownloadHandler& h) { return h.ErrorCode.load(); })
      .Property("ErrorMessage", [](const DownloadHandler& h) { return h.ErrorMessage; })
      .Property("LastRetryTimes", [](const DownloadHandler& h) { return h.LastRetryTimes; })
      .Property("State", &Self::GetState)
      .Property("InterruptRecovery", &Self::GetInterruptRecovery, &Self::SetInterruptRecovery)
      .Property("SpeedLimit", &Self::GetSpeedLimit, &Self::SetSpeedLimit);
}

}  // namespace ostrel::packages
