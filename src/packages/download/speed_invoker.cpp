/*
 * Turns byte counts added from any thread into a published rate. AddLength only raises an atomic
 * counter; Tick closes a window once a second of frame time has gathered, and Publish stores the
 * rate and tells the callback.
 */
#include "packages/download/speed_invoker.h"

#include "engine/scene/console.h"
#include "engine/scene/game_time.h"

namespace ostrel::packages {

void SpeedInvoker::AddLength(int64_t length) {
  currentSecondSpeed.fetch_add(length, std::memory_order_relaxed);
}

void SpeedInvoker::Tick(const OnSpeedChanged& onSpeedChanged, bool /*debug*/) {
  Tick(Time::DeltaTime(), onSpeedChanged);
}

void SpeedInvoker::Tick(float deltaTime, const OnSpeedChanged& onSpeedChanged) {
  timeCache += deltaTime;
  if (timeCache >= 1) {
    timeCache = 0;
    const int64_t ending = currentSecondSpeed.load(std::memory_order_relaxed);
    if (ending != lastSecondSpeed.load(std::memory_order_relaxed)) Publish(ending, onSpeedChanged);
    // Only an idle second clears this peak. After a published peak of 800, a running count of 300
    // in a later busy second is not announced early.
    if (ending == 0) lastTickInvokeSpeed = 0;
    // What arrived since the load above counts for the next second.
    lastSecondSpeed.exchange(ending);
    currentSecondSpeed.fetch_sub(ending);
    return;
  }
  const int64_t running = currentSecondSpeed.load(std::memory_order_relaxed);
  if (lastSecondInvokeSpeed == 0 && running > lastTickInvokeSpeed) {
    lastTickInvokeSpeed = running;
    Publish(running, onSpeedChanged);
  }
}

void SpeedInvoker::Publish(int64_t value, const OnSpeedChanged& onSpeedChanged) {
  const int rate = value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
  SetSpeed(rate);
  if (!onSpeedChanged) return;
  // A throwing callback must not leave Tick before it subtracts the finished second, or those
  // bytes would count twice.
  try {
    onSpeedChanged(rate);
  } catch (const std::exception& error) {
    Console::LogException(error);
  }
}

void SpeedInvoker::Reset() {
  timeCache = 0;
  currentSecondSpeed = 0;
  lastSecondSpeed = 0;
  lastSecondInvokeSpeed = 0;
  lastTickInvokeSpeed = 0;
  SetSpeed(0);
}

}  // namespace ostrel::packages
