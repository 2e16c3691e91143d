/*
 * Calls handlers by enumeration member, either at once or from a queue that UpdateEvent empties
 * from its back. Operations pass through Find or RequireUsable, which throw once the object is
 * disposed. A handler's error goes to EventHandlerError, and whatever that throws leaves wrapped
 * in an Application error.
 */
#include "core/events/game_event.h"

#include "base/text.h"

namespace ostrel::core {
namespace {

constexpr int kCallsPerUpdate = 500;
constexpr const char* kHandlerFailed = "Event Handler Error Exception : \n";

}  // namespace

void GameEvent::EventHandlerError(const std::exception& error) {
  // A bare throw needs an exception in flight and would terminate without one, so a call from
  // elsewhere raises a new error.
  if (std::current_exception()) throw;
  Throw(ErrorKind::Application, error.what());
}

void GameEvent::AddEvent(EventType type, const GameEventHandler& handler, bool isUseOnce,
                         bool isFirst) {
  if (!Find(type)) mEventDic.emplace(type, New<Listeners>());
  Find(type)->Add(handler, isUseOnce, isFirst);
}

void GameEvent::RemoveEvent(EventType type, const GameEventHandler& handler) {
  if (const Ref<Listeners> listeners = Find(type)) listeners->Remove(handler);
}

void GameEvent::RemoveEvent(EventType type) {
  RequireUsable();
  // The handlers die on return, when the map no longer holds them.
  const auto dropped = mEventDic.extract(type);
}

void GameEvent::RemoveEvent() {
  RequireUsable();
  const auto dropped = std::exchange(mEventDic, {});
}

void GameEvent::DispatchEvent(EventType type, Args args) {
  const Ref<Listeners> listeners = Find(type);
  if (!listeners) return;
  const Ref<GameEvent> kept = this;
  listeners->WalkBackwards([&](const CallbackBase& handler) {
    CallNow(handler, args);
    // Removed only after its call, so a use-once handler that dispatches its own type runs again,
    // and one whose error ends the dispatch stays.
    if (listeners->IsUseOnce(handler)) listeners->Remove(handler);
  });
}

void GameEvent::DispatchAsyncEvent(EventType type, Args args) {
  const Ref<Listeners> listeners = Find(type);
  if (!listeners) return;
  // Walks a copy, since Remove changes the list. A use-once handler leaves as soon as it is
  // queued, so a second dispatch does not queue it again.
  for (const Listeners::Entry& entry : std::vector(listeners->Entries())) {
    mAsyncEventList.push_back({entry.handler, std::vector<Value>(args.begin(), args.end())});
    if (entry.isUseOnce) listeners->Remove(entry.handler);
  }
}

bool GameEvent::HasEvent(EventType type) const { return static_cast<bool>(Find(type)); }

void GameEvent::UpdateEvent() {
  RequireUsable();
  const Ref<GameEvent> kept = this;
  // 1200 waiting calls take three updates: 500, 500 and 200. Calls that handlers queue meanwhile
  // come next and count too.
  for (int i = 0; i < kCallsPerUpdate && !mAsyncEventList.empty(); ++i) {
    // Moved out first, because the handler may grow or drop the queue.
    const GameEventInfo call = std::move(mAsyncEventList.back());
    mAsyncEventList.pop_back();
    CallQueued(call);
  }
}

void GameEvent::Dispose() {
  RequireUsable();
  SetIsDispose(true);
  // Set after SetIsDispose, so an override of that can still use the object. A second Dispose
  // throws.
  isUsable_ = false;
  const auto handlers = std::exchange(mEventDic, {});
  const auto calls = std::exchange(mAsyncEventList, {});
}

void GameEvent::RequireUsable() const {
  if (!isUsable_) Throw(ErrorKind::InvalidOperation, "the GameEvent has been disposed");
}

Ref<Listeners> GameEvent::Find(EventType type) const {
  RequireUsable();
  const auto found = mEventDic.find(type);
  return found == mEventDic.end() ? nullptr : found->second;
}

void GameEvent::CallNow(const CallbackBase& handler, Args args) {
  try {
    GameEventHandler::Call(handler, args);
  } catch (const std::exception& error) {
    try {
      EventHandlerError(error);
    } catch (const std::exception& second) {
      Throw(ErrorKind::Application, kHandlerFailed + FullText(error) + "\n\n" + FullText(second));
    }
  }
}

void GameEvent::CallQueued(const GameEventInfo& call) {
  try {
    GameEventHandler::Call(call.eventHandler, call.args);
  } catch (const std::exception& error) {
    try {
      EventHandlerError(error);
    } catch (const std::exception&) {
      // Carries the second error itself, where CallNow joins both texts into its message.
      throw Error(ErrorKind::Application, kHandlerFailed, std::current_exception());
    }
  }
}

}  // namespace ostrel::core
