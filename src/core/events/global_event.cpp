/*
 * Forwards static calls to one shared BaseEvent, created at first use, and hands out event ids.
 * Each call holds its own reference, so a handler may replace the object through SetEvent while
 * the old one is still running. Handlers and deferred requests stay with the object that received
 * them and do not move to its successor.
 */
#include "core/events/global_event.h"

#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

// Atomic, so two threads never draw the same id.
std::atomic<int> EVENT_ID_START{10000};

// The reference is never destroyed, so the object remains usable during static destruction.
Ref<BaseEvent>& EVENT() {
  static Ref<BaseEvent>& event = *new Ref<BaseEvent>(New<BaseEvent>());
  return event;
}

/// A copy, since a handler may replace the object while it runs.
Ref<BaseEvent> Current() { return EVENT(); }

}  // namespace

int GlobalEvent::NewEventId() { return EVENT_ID_START++; }

void GlobalEvent::SetEvent(Ref<BaseEvent> iEvent) {
  if (!iEvent) Throw(ErrorKind::Argument, "the global event object cannot be none");
  EVENT() = std::move(iEvent);
}

// Empties the current object but leaves it in place, ready for new handlers.
void GlobalEvent::Destroy() { Current()->Destroy(); }

void GlobalEvent::AddEvent(int id, const EventHandle& handle) { Current()->AddEvent(id, handle); }

void GlobalEvent::AddEventSingle(int id, const EventHandleSingle& handle) {
  Current()->AddEventSingle(id, handle);
}

void GlobalEvent::RemoveEvent(int id) { Current()->RemoveEvent(id); }

void GlobalEvent::RemoveEvent(int id, const EventHandle& handle) {
  Current()->RemoveEvent(id, handle);
}

void GlobalEvent::RemoveEventSingle(int id, const EventHandleSingle& handle) {
  Current()->RemoveEventSingle(id, handle);
}

// Calls OnDispatchEvent directly; the temporary from Current keeps the object alive until the call
// returns, as DispatchEvent would.
void GlobalEvent::DispatchEvent(int id, Args arg) { Current()->OnDispatchEvent(id, arg); }

void GlobalEvent::DispatchEventSingle(int id, const Value& arg) {
  Current()->OnDispatchEvent(id, arg);
}

void GlobalEvent::DispatchEventAsyn(int id, Args arg) { Current()->DispatchEventAsyn(id, arg); }

void GlobalEvent::DispatchEventSingleAsyn(int id, const Value& arg) {
  Current()->DispatchEventSingleAsyn(id, arg);
}

void GlobalEvent::Describe(TypeBuilder<GlobalEvent>& type) {
  using Array = const std::vector<Value>&;
  // Bound as a property, so each read by a script uses up an id.
  type.StaticProperty("NewEventId", &NewEventId)
      .StaticMethod("SetEvent", &SetEvent)
      .StaticMethod("Destroy", &Destroy)
      .StaticMethod("AddEvent", &AddEvent)
      .StaticMethod("AddEventSingle", &AddEventSingle)
      .StaticMethod("RemoveEvent", Overload<int>(&RemoveEvent))
      .StaticMethod("RemoveEvent", Overload<int, const EventHandle&>(&RemoveEvent))
      .StaticMethod("RemoveEventSingle", &RemoveEventSingle);
  type.StaticMethod("DispatchEvent", [](int id, Array arg) { DispatchEvent(id, arg); })
      .Defaults(Value());
  type.StaticMethod("DispatchEventAsyn", [](int id, Array arg) { DispatchEventAsyn(id, arg); })
      .Defaults(Value());
  type.StaticMethod("DispatchEventSingle", &DispatchEventSingle).Defaults(Value());
  type.StaticMethod("DispatchEventSingleAsyn", &DispatchEventSingleAsyn).Defaults(Value());
}

}  // namespace ostrel::core
