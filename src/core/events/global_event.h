#pragma once

#include "core/events/base_event.h"

namespace ostrel::core {

/// The one BaseEvent that everything shares, and the source of the host's event ids.
class GlobalEvent {
  OSTREL_STATIC_CLASS(GlobalEvent, "Ostrel.Event")

 public:
  /// 10000, 10001 and so on.
  static int NewEventId();

  /// The one before is not destroyed. None is an Argument error.
  static void SetEvent(Ref<BaseEvent> iEvent);
  static void Destroy();

  static void AddEvent(int id, const EventHandle& handle);
  static void AddEventSingle(int id, const EventHandleSingle& handle);
  static void RemoveEvent(int id);
  static void RemoveEvent(int id, const EventHandle& handle);
  static void RemoveEventSingle(int id, const EventHandleSingle& handle);

  static void DispatchEvent(int id, Args arg = {});
  static void DispatchEvent(int id, std::initializer_list<Value> arg) {
    DispatchEvent(id, Args(arg));
  }
  static void DispatchEventSingle(int id, const Value& arg);
  static void DispatchEventAsyn(int id, Args arg = {});
  static void DispatchEventAsyn(int id, std::initializer_list<Value> arg) {
    DispatchEventAsyn(id, Args(arg));
  }
  static void DispatchEventSingleAsyn(int id, const Value& arg);
};

}  // namespace ostrel::core
