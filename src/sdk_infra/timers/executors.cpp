/*
 * Delays actions or spaces them out on the real-time clock. SerialExecute and Debounce run their
 * timers as coroutines on one component that they share, while Throttle needs no timer and only
 * compares clock readings.
 */
#include "sdk_infra/timers/executors.h"

#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "sdk_infra/named_node.h"

namespace ostrel::sdk_infra {
namespace {

/// Runs real-time timers as its routines. The game's own timers would not do: it may clear them.
class ExecutorTimers final : public Behaviour {
  OSTREL_CLASS(ExecutorTimers, Behaviour, "TovinSpace")

 public:
  static Weak<Routine> Register(float seconds, Callback<void()> action, bool repeats) {
    return Host()->StartFrameloop(Run(seconds, std::move(action), repeats));
  }
  static void Cancel(Weak<Routine>& timer) { Host()->StopFrameloop(std::exchange(timer, nullptr)); }

 private:
  static Weak<ExecutorTimers> Host() {
    return ComponentOnNamedNode<ExecutorTimers>("(tovinsdk_executors)");
  }
  // Takes its parameters by value, because the coroutine lives on after the call that made it.
  static Frameloop Run(float seconds, Callback<void()> action, bool repeats) {
    do {
      co_await WaitForSecondsRealtime(seconds);
      Guarded(action);
    } while (repeats);
  }
};

void ExecutorTimers::Describe(TypeBuilder<ExecutorTimers>& type) { type.Hidden(); }

}  // namespace

void SerialExecute::Execute(Callback<void()> action) {
  _tasks.push_back(std::move(action));
  if (_timer) return;
  // Set before the first action runs, so that an action that calls Execute only queues. With an
  // interval of 2, three actions queued together run at 0, 2 and 4, and the timer stops at 6, when
  // it finds the queue empty.
  _timer = ExecutorTimers::Register(_interval, Bind(this, &SerialExecute::RunNext), true);
  RunNext();
}

void SerialExecute::RunNext() {
  if (_tasks.empty()) return ExecutorTimers::Cancel(_timer);
  const Callback<void()> next = _tasks.front();
  _tasks.pop_front();
  next();
}

int SerialExecute::Cancel() {
  ExecutorTimers::Cancel(_timer);
  return static_cast<int>(std::exchange(_tasks, {}).size());
}

void Debounce::Execute(Callback<void()> action, float delay) {
  const bool runsNow = _executeFirst && !_block;
  ExecutorTimers::Cancel(_timer);
  _block = true;
  const auto endBurst = [self = Ref<Debounce>(this), action, runsNow] {
    // Cleared before the action runs, so that an action that calls Execute starts a new burst and
    // does not stop the routine it is running in.
    self->_timer = nullptr;
    self->_block = false;
    if (!runsNow) action();
  };
  _timer = ExecutorTimers::Register(delay, endBurst, false);
  if (runsNow) action();
}

void Throttle::Execute(const Callback<void()>& action) {
  const float now = Time::RealtimeSinceStartup();
  // A refused call moves _last as well: with a delay of 1, calls at 10, 10.8 and 11.6 leave the
  // last two refused.
  if (now - std::exchange(_last, now) > _delay) action();
}

}  // namespace ostrel::sdk_infra
