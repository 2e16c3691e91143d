#pragma once

#include <initializer_list>
#include <memory>

#include "core/names.h"
#include "reflect/callback.h"

namespace ostrel::core {

using EventHandle = Callback<void(Args)>;
using EventHandleSingle = Callback<void(const Value&)>;

/// Handlers by event id. Events with an array of arguments and those with a single one never see
/// each other's handlers. Handlers run last added first; an error in one is logged, and the rest
/// still run. Main thread only.
class BaseEvent : public Object {
  OSTREL_CLASS(BaseEvent, Object, "Ostrel.Event")

 public:
  /// UpdateAll steps it for as long as someone else keeps it alive.
  BaseEvent();
  ~BaseEvent() override;

  /// Steps the objects, newest first.
  static void UpdateAll();
  /// The objects that exist now are no longer stepped; nothing else happens to them.
  static void DestroyAll();

  // A handler that is there already is not added again.
  virtual void AddEvent(int id, const EventHandle& handle);
  virtual void AddEventSingle(int id, const EventHandleSingle& handle);
  /// The handlers of both kinds.
  virtual void RemoveEvent(int id);
  virtual void RemoveEvent(int id, const EventHandle& handle);
  virtual void RemoveEventSingle(int id, const EventHandleSingle& handle);

  void DispatchEvent(int id, Args arg = {});
  void DispatchEvent(int id, std::initializer_list<Value> arg) { DispatchEvent(id, Args(arg)); }
  void DispatchEventSingle(int id, const Value& arg);

  // Deferred to Update: each id once, with its last argument, in the order of the first requests.
  // What a handler asks for comes in the same step, unless that id has led to the handler.
  void DispatchEventAsyn(int id, Args arg = {});
  void DispatchEventAsyn(int id, std::initializer_list<Value> arg) {
    DispatchEventAsyn(id, Args(arg));
  }
  void DispatchEventSingleAsyn(int id, const Value& arg);

  /// Dispatches what is deferred, the array kind first.
  virtual void Update();
  virtual void OnDispatchEvent(int id, Args arg);
  virtual void OnDispatchEvent(int id, const Value& arg);

  /// Drops the handlers and what is deferred. The object stays usable, and is still stepped.
  virtual void Destroy();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::core
