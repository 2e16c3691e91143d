#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

class AsyncOperation;
class Behaviour;
class Routine;

/// What a routine waits for. It resumes no earlier than the next frame, after every Update.
class Wait {
 public:
  enum class Until { NextFrame, ScaledTime, RealTime, Condition, EndOfFrame };

  Until until = Until::NextFrame;
  float seconds = 0;
  Callback<bool()> condition = {};
};

inline Wait NextFrame() { return {}; }
inline Wait WaitForSeconds(float seconds) { return {Wait::Until::ScaledTime, seconds}; }
inline Wait WaitForSecondsRealtime(float seconds) { return {Wait::Until::RealTime, seconds}; }
/// Asked once a frame. The lambda lives in the routine, so it may capture its locals and `this`.
inline Wait WaitUntil(Callback<bool()> condition) {
  return {Wait::Until::Condition, 0, std::move(condition)};
}
/// The one wait that can end in the frame that it began in: after the drawing.
inline Wait WaitForEndOfFrame() { return {Wait::Until::EndOfFrame}; }

/// A per-frame routine: a coroutine that takes its parameters by value, is never a capturing
/// lambda, and does nothing until Behaviour::StartFrameloop gets it or another routine awaits it.
///
/// It can `co_await` a Wait, an AsyncOperation or a Routine (each for at least a frame), or another
/// Frameloop, which then runs as a part of it: it starts at once, and its end or its error comes
/// back at once. An error that leaves the outermost routine is logged. A routine ends silently when
/// its component is destroyed or its node deactivated.
class [[nodiscard]] Frameloop {
 public:
  struct promise_type;
  using Coroutine = std::coroutine_handle<promise_type>;

  Frameloop() = default;
  Frameloop(Frameloop&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Frameloop& operator=(Frameloop other) noexcept {
    std::swap(coroutine_, other.coroutine_);
    return *this;
  }
  ~Frameloop() {
    if (coroutine_) coroutine_.destroy();
  }

  /// A script's coroutine or function. Each yield waits a frame, or for the number of scaled
  /// seconds or the AsyncOperation that it yields.
  static Frameloop OfScript(Value routine);

 private:
  friend class Routine;
  friend struct promise_type;
  explicit Frameloop(Coroutine coroutine) : coroutine_(coroutine) {}

  Coroutine coroutine_;
};

struct Frameloop::promise_type {
  /// Hands control to the routine's driver, and gives a sub-routine's error to its parent.
  struct Suspension : std::suspend_always {
    promise_type& promise;
    void await_resume() const { promise.RethrowFromChild(); }
  };

  Frameloop get_return_object() { return Frameloop(Coroutine::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  Suspension await_transform(Wait what);
  Suspension await_transform(Frameloop subRoutine);
  Suspension await_transform(Ref<AsyncOperation> operation);
  Suspension await_transform(Weak<Routine> routine);

  void RethrowFromChild();

  Wait wait;
  Frameloop child;
  std::exception_ptr error;
};

/// A running Frameloop. It counts as destroyed once it has ended.
class Routine final : public Object {
  OSTREL_CLASS(Routine, Object, "Stagehost")

 public:
  Routine(Behaviour& owner, Frameloop body, std::string_view name);

 private:
  friend class Behaviour;
  friend class Frame;

  /// Resumes the routines whose wait is over: those for the end of the frame, or all the others.
  static void ResumeDue(bool atEndOfFrame);

  void Begin();
  void Stop();
  bool IsDue(bool atEndOfFrame);
  void Resume();
  /// Returns false when the routine has ended instead.
  bool RunToNextWait();

  Weak<Behaviour> owner_;
  Frameloop body_;
  std::string name_;
  Wait wait_;
  int waitingSinceFrame_ = 0;
  double wakeTime_ = 0;
  bool isRunning_ = false;
};

}  // namespace ostrel::engine
