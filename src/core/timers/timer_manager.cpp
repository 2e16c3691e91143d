#include "core/timers/timer_manager.h"

#include <array>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "base/scope_exit.h"
#include "base/workers.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::core {

/// The state behind TimerManager.
class TimerService {
 public:
  using Key = OstrelTimer::Key;

  static TimerService& Get() {
    static TimerService& service = *new TimerService;
    return service;
  }

  void Init(Ref<IGetTime> getTime) {
    // Without a source every later step would fail, and with it the rest of the frame's list.
    if (!getTime) {
      Log::Warning("TimerManage时间源不能为空");
      return;
    }
    // Nor can one that fails each step.
    if (const OptionalText missing = MissingOperation(*getTime)) {
      Log::Warning("TimerManage时间源缺少函数", *missing);
      return;
    }
    const std::lock_guard lock(steppingThreadLock_);
    std::exchange(stopSteppingThread_, {}).Cancel();
    GET_TIME = std::move(getTime);
    if (dynamic_cast<SystemGetTime*>(GET_TIME.Get())) StartSteppingThread();
  }

  bool Add(const Key& key, float delta, bool bTimeScale, const OstrelTimer::Handler& callback,
           const CallbackBase& lifeline) {
    if (!Admits(key)) return false;
    const auto timer = New<OstrelTimer>(key, delta, bTimeScale, callback, lifeline);
    Enqueue(timer);
    timers_.emplace(key, timer);
    return true;
  }

  bool Delay(const Key& key, float delay, const TimerManager::Action& call, bool bTimeScale) {
    const auto once = [key, call](OstrelTimer&) {
      Get().Remove(key);
      call();
    };
    return Add(key, delay, bTimeScale, once, call);
  }

  void SetDelta(const Key& key, float delta) {
    if (const Ref<OstrelTimer> old = Remove(key)) {
      Add(key, delta, old->mBTimeScale, old->mCallBack, old->lifeline_);
    }
  }

  /// The timer stays in its queue until a pass meets it.
  Ref<OstrelTimer> Remove(const Key& key) {
    const auto entry = timers_.extract(key);
    if (!entry) {
      Warn(key, "找不到uuid:", "找不到timerName:");
      return nullptr;
    }
    entry.mapped()->bDel = true;
    return entry.mapped();
  }

  int NextNumber() {
    if (++ONLY_NUM == std::numeric_limits<int>::max()) ONLY_NUM = 1;
    return ONLY_NUM;
  }

  void Update() {
    const Ref<IGetTime> source = GET_TIME;
    source->SetTime();
    const float unscaled = source->GetUnscaledTime();
    const float scaled = source->GetTime();
    unscaled_[0].counted = unscaled;
    scaled_[0].counted = scaled;
    Pass(unscaled_[0]);
    Pass(scaled_[0]);
    for (size_t i = 1; i < unscaled_.size(); ++i) {
      Accumulate(unscaled_[i], unscaled);
      Accumulate(scaled_[i], scaled);
    }
  }

  void Clear() {
    // Held to the end, so that no callback's captures die while the queues are half empty.
    const auto dropped = std::exchange(timers_, {});
    for (const auto& [key, timer] : dropped) timer->bDel = true;
    ++clears_;
    for (Bucket& bucket : unscaled_) bucket.queue.Clear();
    for (Bucket& bucket : scaled_) bucket.queue.Clear();
  }

 private:
  /// The timers with more than `period` seconds to go, which are credited that often.
  struct Bucket {
    uint8_t period;
    /// Since its last pass; for the period 0, the length of this step.
    float counted = 0;
    bool isInPass = false;
    OstrelQueue<Ref<OstrelTimer>> queue = {};
  };
  using Buckets = std::array<Bucket, 4>;

  static void Warn(const Key& key, std::string_view ofId, std::string_view ofName) {
    const int* uuid = std::get_if<int>(&key);
    Log::Warning(uuid ? fmt::format("{}{}", ofId, *uuid)
                      : fmt::format("{}{}", ofName, std::get<std::string>(key)));
  }

  bool Admits(const Key& key) {
    if (!GET_TIME) {
      Log::Warning("TimerManage没有初始化");
      return false;
    }
    if (const int* uuid = std::get_if<int>(&key); uuid && *uuid <= 0) {
      Log::Warning(fmt::format("uuid需大于0:{}", *uuid));
      return false;
    }
    const auto holder = timers_.find(key);
    if (holder == timers_.end()) return true;
    if (holder->second->IsOrphaned()) return static_cast<bool>(Remove(key));
    Warn(key, "uuid重复:", "timerName重复:");
    return false;
  }

  void Enqueue(const Ref<OstrelTimer>& timer) {
    Buckets& buckets = timer->mBTimeScale ? scaled_ : unscaled_;
    size_t index = buckets.size() - 1;
    while (index > 0 && !(timer->remainingTime > buckets[index].period)) --index;
    Bucket& bucket = buckets[index];
    // What a bucket in its pass has counted is about to be zeroed.
    timer->SetReplenishTime(bucket.period, bucket.isInPass ? 0 : bucket.counted);
    bucket.queue.EnqueueNode(timer);
  }

  void Accumulate(Bucket& bucket, float seconds) {
    bucket.counted += seconds;
    if (!(bucket.counted >= bucket.period)) return;
    bucket.isInPass = true;
    const ScopeExit startOver([&bucket] {
      bucket.isInPass = false;
      bucket.counted = 0;
    });
    Pass(bucket);
  }

  void Pass(Bucket& bucket) {
    const unsigned clears = clears_;
    for (int left = bucket.queue.Count(); left > 0; --left) {
      if (clears != clears_ || bucket.queue.Count() == 0) return;
      Visit(bucket.queue.Dequeue(), bucket.counted);
    }
  }

  void Visit(const Ref<OstrelTimer>& timer, float seconds) {
    // A script may keep a dropped timer, which must not keep its successors.
    timer->SetNext(nullptr);
    if (!timer->bDel && timer->IsOrphaned()) Remove(timer->key_);
    if (timer->bDel) return;
    // Also when the log's sink fails, since a timer in no queue would hold its key for ever.
    const ScopeExit requeue([&] {
      if (!timer->bDel) Enqueue(timer);
    });
    timer->Credit(seconds);
  }

  void StartSteppingThread() {
    Workers::RunService([this, stop = stopSteppingThread_] {
      while (stop.Sleep(0.001)) {
        const std::lock_guard lock(steppingThreadLock_);
        if (!stop.IsCancelled()) Update();
      }
    });
  }

  std::unordered_map<Key, Ref<OstrelTimer>> timers_;
  Buckets unscaled_{{{0}, {1}, {10}, {60}}};
  Buckets scaled_{{{0}, {1}, {10}, {60}}};
  Ref<IGetTime> GET_TIME;
  int ONLY_NUM = 0;
  unsigned clears_ = 0;
  std::recursive_mutex steppingThreadLock_;
  Cancellation stopSteppingThread_;
};

void TimerManager::Init(Ref<IGetTime> getTime) { TimerService::Get().Init(std::move(getTime)); }

bool TimerManager::AddTimer(std::string_view timerName, float delta, bool bTimeScale,
                            Handler callback) {
  return TimerService::Get().Add(std::string(timerName), delta, bTimeScale, callback, callback);
}

bool TimerManager::AddTimer(int uuid, float delta, bool bTimeScale, Handler callback) {
  return TimerService::Get().Add(uuid, delta, bTimeScale, callback, callback);
}

bool TimerManager::DelayTimer(std::string_view timerName, float delay, Action call,
                              bool bTimeScale) {
  return TimerService::Get().Delay(std::string(timerName), delay, call, bTimeScale);
}

bool TimerManager::DelayTimer(int uuid, float delay, Action call, bool bTimeScale) {
  return TimerService::Get().Delay(uuid, delay, call, bTimeScale);
}

OptionalText TimerManager::DelayTimer(float delay, Action call, bool bTimeScale) {
  std::string timerName = GetOnlyKey();
  if (!DelayTimer(timerName, delay, std::move(call), bTimeScale)) return std::nullopt;
  return timerName;
}

void TimerManager::SetDelta(std::string_view timerName, float delta) {
  TimerService::Get().SetDelta(std::string(timerName), delta);
}

void TimerManager::SetDelta(int uuid, float delta) { TimerService::Get().SetDelta(uuid, delta); }

void TimerManager::RemoveTimer(std::string_view timerName) {
  TimerService::Get().Remove(std::string(timerName));
}

void TimerManager::RemoveTimer(int uuid) { TimerService::Get().Remove(uuid); }

int TimerManager::GetOnlyNumberKey() { return TimerService::Get().NextNumber(); }

std::string TimerManager::GetOnlyKey() { return fmt::format("TimerManage{}", GetOnlyNumberKey()); }

void TimerManager::Update() { TimerService::Get().Update(); }

void TimerManager::Clear() { TimerService::Get().Clear(); }

void TimerManager::Describe(TypeBuilder<TimerManager>& type) {
  type.StaticMethod("Init", &Init)
      .StaticMethod("AddTimer", Overload<std::string_view, float, bool, Handler>(&AddTimer))
      .StaticMethod("AddTimer", Overload<int, float, bool, Handler>(&AddTimer))
      .StaticMethod("DelayTimer", Overload<std::string_view, float, Action, bool>(&DelayTimer))
      .StaticMethod("DelayTimer", Overload<int, float, Action, bool>(&DelayTimer))
      .StaticMethod("DelayTimer", Overload<float, Action, bool>(&DelayTimer))
      .StaticMethod("SetDelta", Overload<std::string_view, float>(&SetDelta))
      .StaticMethod("SetDelta", Overload<int, float>(&SetDelta))
      .StaticMethod("RemoveTimer", Overload<std::string_view>(&RemoveTimer))
      .StaticMethod("RemoveTimer", Overload<int>(&RemoveTimer))
      .StaticMethod("GetOnlyNumberKey", &GetOnlyNumberKey)
      .StaticMethod("GetOnlyKey", &GetOnlyKey)
      .StaticMethod("Update", &Update)
      .StaticMethod("Clear", &Clear);
}

}  // namespace ostrel::core
