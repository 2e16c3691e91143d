#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/text.h"
#include "core/collections/ostrel_queue.h"
#include "reflect/callback.h"

namespace ostrel::core {

/// One timer of the TimerManager, as its callback sees it.
class OstrelTimer final : public Object, public QueueLink<Ref<OstrelTimer>> {
  OSTREL_CLASS(OstrelTimer, Object, "Ostrel.Timer")

 public:
  /// An id or a name.
  using Key = std::variant<int, std::string>;
  using Handler = Callback<void(OstrelTimer&)>;

  /// The timer is dropped once `lifeline`, the caller's own callback, has died.
  OstrelTimer(Key key, float delta, bool bTimeScale, Handler callBack, CallbackBase lifeline);

  // Each of these two logs an error on a timer of the other kind.
  OptionalText GetTimerName() const;
  int GetUuid() const;

  /// The time credited since it last fired.
  float GetDeltaTime() const { return mDeltaTime; }
  bool GetBTimeScale() const { return mBTimeScale; }
  const Handler& GetCallBack() const { return mCallBack; }

  Ref<OstrelTimer> Data() override { return this; }

 private:
  friend class TimerService;

  bool IsOrphaned() const { return !lifeline_.GetClosure().IsEmpty() && !lifeline_; }
  /// Takes effect only when the timer changes to another kind of queue.
  void SetReplenishTime(uint8_t type, float replenishTime);
  /// Fires at most once; what it overshoots by is dropped.
  void Credit(float seconds);

  const Key key_;
  const float mDelta;
  const bool mBTimeScale;
  const Handler mCallBack;
  const CallbackBase lifeline_;
  float remainingTime;
  float mDeltaTime = 0;
  bool bDel = false;
  /// What its queue had counted before the timer came, and the next credit therefore leaves out.
  float mReplenishTime = 0;
  /// The period of its queue in seconds.
  uint8_t mType = 0;
};

}  // namespace ostrel::core
