#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/events/listeners.h"

namespace ostrel::core {

using GameEventHandler = Callback<void(Args)>;

/// Handlers by the members of any enumerations. Nothing steps it: its owner calls UpdateEvent.
/// After Dispose every operation is an InvalidOperation error. Main thread only.
class GameEvent : public Object {
 public:
  static constexpr uint16_t SameSyncEventMax = 10;

  /// A member of an enumeration; those of two enumerations differ whatever their numbers.
  struct EventType {
    template <class E>
      requires std::is_enum_v<E>
    EventType(E member) : enumeration(typeid(E)), value(static_cast<int64_t>(member)) {}
    auto operator<=>(const EventType&) const = default;

    std::type_index enumeration;
    int64_t value;
  };

  virtual bool GetIsDispose() const { return isDispose_; }
  virtual void SetIsDispose(bool isDispose) { isDispose_ = isDispose; }

  /// Gets a handler's error while that is being handled. By default it throws it again, which ends
  /// the dispatch.
  virtual void EventHandlerError(const std::exception& error);

  /// A dispatch goes from the back, so a handler that `isFirst` runs last.
  virtual void AddEvent(EventType type, const GameEventHandler& handler, bool isUseOnce = false,
                        bool isFirst = false);
  virtual void RemoveEvent(EventType type, const GameEventHandler& handler);
  virtual void RemoveEvent(EventType type);
  virtual void RemoveEvent();

  virtual void DispatchEvent(EventType type, Args args = {});
  /// Queues a call for each handler that is there now.
  virtual void DispatchAsyncEvent(EventType type, Args args = {});
  /// Still true when its handlers have been removed one by one.
  virtual bool HasEvent(EventType type) const;
  /// Runs up to 500 queued calls, the newest first.
  virtual void UpdateEvent();
  virtual void Dispose();

 private:
  struct GameEventInfo {
    CallbackBase eventHandler;
    std::vector<Value> args;
  };

  void RequireUsable() const;
  Ref<Listeners> Find(EventType type) const;
  void CallNow(const CallbackBase& handler, Args args);
  void CallQueued(const GameEventInfo& call);

  std::vector<GameEventInfo> mAsyncEventList;
  std::map<EventType, Ref<Listeners>> mEventDic;
  bool isDispose_ = false;
  bool isUsable_ = true;
};

}  // namespace ostrel::core
