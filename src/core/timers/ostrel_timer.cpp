#include "core/timers/ostrel_timer.h"

#include "base/scope_exit.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::core {

OstrelTimer::OstrelTimer(Key key, float delta, bool bTimeScale, Handler callBack,
                         CallbackBase lifeline)
    : key_(std::move(key)),
      mDelta(delta),
      mBTimeScale(bTimeScale),
      mCallBack(std::move(callBack)),
      lifeline_(std::move(lifeline)),
      remainingTime(delta) {}

OptionalText OstrelTimer::GetTimerName() const {
  if (const auto* name = std::get_if<std::string>(&key_)) return *name;
  Log::Error("TimerName invalid");
  return std::nullopt;
}

int OstrelTimer::GetUuid() const {
  if (const int* uuid = std::get_if<int>(&key_)) return *uuid;
  Log::Error("uuid invalid");
  return -1;
}

void OstrelTimer::SetReplenishTime(uint8_t type, float replenishTime) {
  if (type == mType) return;
  mType = type;
  mReplenishTime = replenishTime;
}

void OstrelTimer::Credit(float seconds) {
  if (mReplenishTime > 0) seconds -= std::exchange(mReplenishTime, 0);
  remainingTime -= seconds;
  mDeltaTime += seconds;
  if (!(remainingTime <= 0)) return;

  const ScopeExit rearm([this] {
    remainingTime = mDelta;
    mDeltaTime = 0;
  });
  try {
    mCallBack(*this);
  } catch (const std::exception& error) {
    Log::Error("", error);
  }
}

void OstrelTimer::Describe(TypeBuilder<OstrelTimer>& type) {
  type.Property("TimerName", &OstrelTimer::GetTimerName)
      .Property("Uuid", &OstrelTimer::GetUuid)
      .Property("DeltaTime", &OstrelTimer::GetDeltaTime)
      .Property("BTimeScale", &OstrelTimer::GetBTimeScale)
      .Property("CallBack", &OstrelTimer::GetCallBack);
}

}  // namespace ostrel::core
