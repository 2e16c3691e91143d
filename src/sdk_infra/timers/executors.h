#pragma once

#include <deque>

#include "engine/scene/frameloop.h"

// They shape when an action runs, on the real-time clock. Each is made by New, and used on the main
// thread.
namespace ostrel::sdk_infra {

/// Runs the first action of a series at once, and the others one per interval.
class SerialExecute final : public Object {
 public:
  explicit SerialExecute(float interval) : _interval(interval) {}

  void Execute(Callback<void()> action);
  /// Returns how many actions it has dropped.
  int Cancel();

 private:
  void RunNext();

  const float _interval;
  std::deque<Callback<void()>> _tasks;
  Weak<Routine> _timer;
};

/// Runs the last action of a burst, `delay` after it; with `executeFirst`, the first at once too.
class Debounce final : public Object {
 public:
  explicit Debounce(bool executeFirst) : _executeFirst(executeFirst) {}

  /// A delay of 0 means the next frame.
  void Execute(Callback<void()> action, float delay);

 private:
  const bool _executeFirst;
  bool _block = false;
  Weak<Routine> _timer;
};

/// Runs an action only when the call before it, run or not, is more than `delay` ago.
class Throttle final : public Object {
 public:
  explicit Throttle(float delay) : _delay(delay) {}

  void Execute(const Callback<void()>& action);

 private:
  const float _delay;
  float _last = 0;
};

}  // namespace ostrel::sdk_infra
