/*
 * Runs coroutines across frames on behalf of behaviours. Begin lists a routine and runs it to its
 * first wait; from then on ResumeDue, called twice a frame, resumes those whose wait is over. The
 * promise's await_transform overloads turn whatever is awaited into a Wait or a child, and
 * RunToNextWait drives the innermost child. Stop marks the routine destroyed, and ResumeDue later
 * drops it from the list.
 */
#include "engine/scene/frameloop.h"

#include "engine/scene/async_operation.h"
#include "engine/scene/life_cycle.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

using Promise = Frameloop::promise_type;

/// In the order of their start.
std::vector<Ref<Routine>>& Waiting() {
  static auto& routines = *new std::vector<Ref<Routine>>;
  return routines;
}

Frameloop RunScript(Ref<lua::LuaCoroutine> script) {
  while (script) {
    const std::optional<Value> yielded = script->Resume();
    if (!yielded) break;
    if (yielded->IsNumber()) {
      co_await WaitForSeconds(yielded->As<float>());
    } else if (yielded->Is<AsyncOperation>()) {
      co_await yielded->As<Ref<AsyncOperation>>();
    } else {
      co_await NextFrame();
    }
  }
}

}  // namespace

Frameloop Frameloop::OfScript(Value routine) {
  if (auto* body = Cast<LuaFunction>(routine.GetObject())) {
    return RunScript(lua::LuaCoroutine::Of(*body));
  }
  return RunScript(&ValueTraits<lua::LuaCoroutine>::Unbox(routine));
}

Promise::Suspension Promise::await_transform(Wait what) {
  wait = std::move(what);
  return {{}, *this};
}

Promise::Suspension Promise::await_transform(Frameloop subRoutine) {
  child = std::move(subRoutine);
  // This wait is never used when there is a child; suspending just returns control to
  // RunToNextWait, which goes straight on into the child.
  return await_transform(NextFrame());
}

Promise::Suspension Promise::await_transform(Ref<AsyncOperation> operation) {
  // The captured reference keeps the operation alive during the wait. A null operation counts as
  // done.
  return await_transform(WaitUntil([operation] { return !operation || operation->IsDone(); }));
}

Promise::Suspension Promise::await_transform(Weak<Routine> routine) {
  return await_transform(WaitUntil([routine] { return !routine; }));
}

void Promise::RethrowFromChild() {
  // Moving the child out also empties the field, by which RunToNextWait tells a plain wait from an
  // awaited sub-routine.
  const Frameloop ended = std::move(child);
  if (ended.coroutine_ && ended.coroutine_.promise().error) {
    std::rethrow_exception(ended.coroutine_.promise().error);
  }
}

Routine::Routine(Behaviour& owner, Frameloop body, std::string_view name)
    : owner_(&owner), body_(std::move(body)), name_(name) {}

void Routine::Begin() {
  Waiting().emplace_back(this);
  Resume();
}

void Routine::Stop() {
  MarkDestroyed();
  if (owner_) std::erase(owner_->routines_, this);
  // A coroutine must not be destroyed while it runs, nor a condition while it is being asked.
  // Resume and IsDue call Stop again once control is back, and that call frees both.
  if (isRunning_) return;
  wait_ = {};
  body_ = {};
}

void Routine::ResumeDue(bool atEndOfFrame) {
  std::vector<Ref<Routine>>& routines = Waiting();
  // Routines begun during the loop have already run to their first wait, so the count is taken
  // beforehand. Nothing is erased until the loop ends, which keeps the indices valid.
  for (size_t i = 0, count = routines.size(); i < count; ++i) {
    Routine& routine = *routines[i];
    if (!routine.IsDestroyed() && routine.IsDue(atEndOfFrame)) routine.Resume();
  }
  std::erase_if(routines, [](const Ref<Routine>& routine) { return !routine; });
}

bool Routine::IsDue(bool atEndOfFrame) {
  const FrameClocks& clocks = FrameClocks::Get();
  // The pass at the end of the frame takes only the waits for it, and the other pass only the
  // rest. The frame check below does not apply to them.
  if (atEndOfFrame || wait_.until == Wait::Until::EndOfFrame) {
    return atEndOfFrame && wait_.until == Wait::Until::EndOfFrame;
  }
  if (clocks.frame == waitingSinceFrame_) return false;
  if (wait_.until == Wait::Until::ScaledTime) return clocks.scaled >= wakeTime_;
  if (wait_.until == Wait::Until::RealTime) return FrameClocks::Realtime() >= wakeTime_;
  if (wait_.until != Wait::Until::Condition) return true;

  // The condition may use the routine's locals, and may stop the routine.
  bool holds = false;
  isRunning_ = true;
  const bool asked = Guarded([&] { holds = wait_.condition(); });
  isRunning_ = false;
  // A condition that throws ends the routine, just as an error in its body would.
  if (!asked || IsDestroyed()) Stop();
  return holds && !IsDestroyed();
}

void Routine::Resume() {
  isRunning_ = true;
  const bool waits = body_.coroutine_ && RunToNextWait();
  isRunning_ = false;
  if (!waits || IsDestroyed()) return Stop();

  const FrameClocks& clocks = FrameClocks::Get();
  const double now = wait_.until == Wait::Until::RealTime ? FrameClocks::Realtime() : clocks.scaled;
  waitingSinceFrame_ = clocks.frame;
  // The slack lets a clock whose sum falls a hair short still count as having arrived. Only the
  // two timed waits read this value.
  wakeTime_ = now + wait_.seconds - FrameClocks::kSlack;
}

bool Routine::RunToNextWait() {
  for (;;) {
    Frameloop::Coroutine innermost = body_.coroutine_;
    // Stops above a finished child, so that its parent is resumed and picks up the child's error
    // in await_resume.
    for (auto next = innermost; next && !next.done(); next = next.promise().child.coroutine_) {
      innermost = next;
    }
    innermost.resume();

    Promise& promise = innermost.promise();
    if (!innermost.done() && !promise.child.coroutine_) {
      wait_ = std::move(promise.wait);
      return true;
    }
    if (body_.coroutine_.done()) {
      if (promise.error) Guarded([&] { std::rethrow_exception(promise.error); });
      return false;
    }
  }
}

void Routine::Describe(TypeBuilder<Routine>&) {}

}  // namespace ostrel::engine
