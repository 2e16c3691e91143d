/*
 * Steps a list of timers from FixedUpdate. Finished and removed timers are first noted in two
 * lists, and the next step drops them before it fires anything. One recursive lock covers all
 * three lists and stays held while callbacks run, so a callback can add or remove timers on the
 * same thread.
 */
#include "sdk_infra/timers/timmer.h"

#include <algorithm>

#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "sdk_infra/log.h"

namespace ostrel::sdk_infra {

TovinTimmer::TimmerEntity::TimmerEntity(TimerCallback callback, bool isLoop, int times, int delay,
                                        int interval, bool isReal)
    : callback(std::move(callback)),
      isLoop(isLoop),
      isReal(isReal),
      times(times),
      interval(interval),
      nextTime(Clock() + static_cast<float>(delay) + static_cast<float>(isLoop ? interval : 0)) {
  // The parameter of the same name has been moved from, so the check has to be on the member.
  if (!this->callback) Throw(ErrorKind::Argument, "定时器回调不能为null");
  if (times == 0) Throw(ErrorKind::Argument, "循环次数不合法，当前传入的循环次数为：0");
}

float TovinTimmer::TimmerEntity::Clock() const {
  return isReal ? Time::RealtimeSinceStartup() : Time::Now();
}

bool TovinTimmer::TimmerEntity::Step() {
  const float now = Clock();
  if (now <= nextTime) return false;
  try {
    callback();
  } catch (const std::exception& error) {
    SdkLog::e(error);
  }
  // Counted from now, not from the due time: with an interval of 3, a timer due at 10 but stepped
  // at 10.02 is next due at 13.02.
  nextTime = now + static_cast<float>(interval);
  // With times at 2, the first firing leaves 1 and the second leaves 0, which ends it. A negative
  // count is not touched.
  return !isLoop || (times > 0 && --times == 0);
}

void TovinTimmer::StartTimmer() {
  const std::lock_guard lock(obj);
  timmers = deleteTimmers = removedTimmers = {};
}

void TovinTimmer::AddTimmer(const Ref<TimmerEntity>& entity) {
  const std::lock_guard lock(obj);
  if (entity) timmers.push_back(entity);
}

void TovinTimmer::RemoveTimmer(const Ref<TimmerEntity>& entity) {
  const std::lock_guard lock(obj);
  if (entity) removedTimmers.push_back(entity);
}

void TovinTimmer::Drop(Entities& leaving) {
  for (const Ref<TimmerEntity>& entity : std::exchange(leaving, {})) {
    const auto found = std::find(timmers.begin(), timmers.end(), entity);
    if (found != timmers.end()) timmers.erase(found);
  }
}

void TovinTimmer::FixedUpdate() {
  const std::lock_guard lock(obj);
  Drop(deleteTimmers);
  Drop(removedTimmers);
  // Goes over a copy, because a callback that adds a timer can reallocate timmers.
  for (const Ref<TimmerEntity>& entity : Entities(timmers)) {
    if (entity->Step()) deleteTimmers.push_back(entity);
  }
}

void TovinTimmer::Describe(TypeBuilder<TovinTimmer>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_timmer");
}

}  // namespace ostrel::sdk_infra
