/*
 * Runs handlers by event id, at once or when Update comes. Each argument kind has its own listener
 * table and wait list in State. An immediate dispatch goes through OnDispatchEvent to the table; a
 * deferred one waits in the list until Update passes it to the same OnDispatchEvent. A registry of
 * weak references lets UpdateAll reach the objects without keeping them alive. Handlers may call
 * back into all of this, so references are held and containers are emptied before foreign code
 * runs or dies.
 */
#include "core/events/base_event.h"

#include <unordered_map>
#include <vector>

#include "base/scope_exit.h"
#include "core/events/listeners.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

/// The handlers of one kind.
template <class Handler>
class ListenerTable {
 public:
  void Add(int id, const Handler& handler) {
    Ref<Listeners>& listeners = byId_[id];
    if (!listeners) listeners = New<Listeners>();
    listeners->Add(handler);
  }
  void Remove(int id, const Handler& handler) {
    if (const Ref<Listeners> listeners = Find(id)) listeners->Remove(handler);
  }
  // Handlers die once the table is whole again.
  void Remove(int id) { const auto dropped = byId_.extract(id); }
  void Clear() { const auto dropped = std::exchange(byId_, {}); }

  template <class Argument>
  void Dispatch(int id, const Argument& argument) const {
    // An id that was never added has no list, and dispatching it does nothing.
    const Ref<Listeners> listeners = Find(id);
    if (!listeners) return;
    listeners->WalkBackwards([&](const CallbackBase& handler) {
      try {
        Handler::Call(handler, argument);
      } catch (const std::exception& error) {
        Log::Error("派发事件错误", error);
      }
    });
  }

 private:
  Ref<Listeners> Find(int id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
  }

  std::unordered_map<int, Ref<Listeners>> byId_;
};

/// The deferred requests of one kind.
template <class Argument>
class WaitList {
 public:
  // A repeated request swaps in its argument and keeps its place: 5, 6, 5 delivers 5 with its
  // second argument, then 6. The replaced argument dies with the parameter, after the lists are up
  // to date.
  void Request(int id, Argument argument) {
    const auto [pending, isNew] = arguments_.try_emplace(id);
    std::swap(pending->second, argument);
    if (!isNew) return;
    // If the handler of 1 asks for 2 and that of 2 asks for 1, the second 1 waits for the next
    // step; otherwise Deliver would never end.
    if (LedToRunning(id)) {
      nextStep_.push_back({id, kNone});
    } else {
      requests_.push_back({id, running_});
    }
  }

  template <class Dispatch>
  void Deliver(Dispatch dispatch) {
    // Also runs when a dispatch throws, so the requests not yet reached stay for the next step.
    const ScopeExit finish([this] { EndStep(); });
    // The size is read again each time, since handlers append to the list while it is walked.
    while (running_ + 1 < std::ssize(requests_)) {
      // The argument leaves the map before the call, so a request for the same id from its handler
      // counts as new.
      const auto pending = arguments_.extract(requests_[++running_].id);
      dispatch(pending.key(), pending.mapped());
    }
  }

  void Clear() {
    // What this step has delivered stays listed, or a handler that clears could ask for ever.
    requests_.resize(running_ + 1);
    // The lists are emptied before the arguments die, and entries and arguments must go together,
    // as Deliver expects an argument for each entry.
    nextStep_.clear();
    const auto dropped = std::exchange(arguments_, {});
  }

 private:
  static constexpr int kNone = -1;

  struct Entry {
    int id;
    /// The index of the request whose handler made this one.
    int cause;
  };

  // Follows the causes from the running request back to one that no handler made. Outside a
  // delivery there is nothing to follow, and the answer is false.
  bool LedToRunning(int id) const {
    for (int at = running_; at != kNone; at = requests_[at].cause) {
      if (requests_[at].id == id) return true;
    }
    return false;
  }

  void EndStep() {
    // With `running_` at 1, the first two entries have been delivered and go.
    requests_.erase(requests_.begin(), requests_.begin() + (running_ + 1));
    // The erase has moved the entries, so the old indexes no longer point at their causes.
    for (Entry& undelivered : requests_) undelivered.cause = kNone;
    requests_.insert(requests_.end(), nextStep_.begin(), nextStep_.end());
    nextStep_.clear();
    running_ = kNone;
  }

  std::vector<Entry> requests_;
  std::vector<Entry> nextStep_;
  std::unordered_map<int, Argument> arguments_;
  int running_ = kNone;
};

struct Registry {
  std::vector<Weak<BaseEvent>> LIST;
  // Counts the DestroyAll calls, by which a running UpdateAll notices one.
  unsigned clears = 0;
};

// Never freed, so it outlives every static object that may still use it at exit.
Registry& TheRegistry() {
  static Registry& registry = *new Registry;
  return registry;
}

}  // namespace

struct BaseEvent::State {
  ListenerTable<EventHandle> listener;
  ListenerTable<EventHandleSingle> listenerSingle;
  WaitList<std::vector<Value>> asynEventWaitList;
  WaitList<Value> asynEventWaitListSingle;
  bool isDelivering = false;
};

BaseEvent::BaseEvent() : state_(std::make_unique<State>()) { TheRegistry().LIST.push_back(this); }

// Defined here because unique_ptr needs the complete State to delete it.
BaseEvent::~BaseEvent() = default;

void BaseEvent::UpdateAll() {
  Registry& registry = TheRegistry();
  std::vector<Weak<BaseEvent>>& list = registry.LIST;
  const unsigned clears = registry.clears;
  // Going down from the end, erasing a dead entry moves only those already visited, and objects
  // created meanwhile wait for the next call. The index is clamped because a nested UpdateAll may
  // shorten the list.
  for (size_t i = list.size(); i > 0 && clears == registry.clears; i = std::min(i, list.size())) {
    if (const Ref<BaseEvent> event = list[--i].Lock()) {
      event->Update();
    } else {
      list.erase(list.begin() + i);
    }
  }
}

void BaseEvent::DestroyAll() {
  TheRegistry().LIST.clear();
  ++TheRegistry().clears;
}

void BaseEvent::AddEvent(int id, const EventHandle& handle) { state_->listener.Add(id, handle); }

void BaseEvent::AddEventSingle(int id, const EventHandleSingle& handle) {
  state_->listenerSingle.Add(id, handle);
}

void BaseEvent::RemoveEvent(int id) {
  // A dropped handler may hold the last reference to this object, which the second removal still
  // needs.
  const Ref<BaseEvent> kept = this;
  state_->listener.Remove(id);
  state_->listenerSingle.Remove(id);
}

void BaseEvent::RemoveEvent(int id, const EventHandle& handle) {
  state_->listener.Remove(id, handle);
}

void BaseEvent::RemoveEventSingle(int id, const EventHandleSingle& handle) {
  state_->listenerSingle.Remove(id, handle);
}

void BaseEvent::DispatchEvent(int id, Args arg) {
  const Ref<BaseEvent> kept = this;
  OnDispatchEvent(id, arg);
}

void BaseEvent::DispatchEventSingle(int id, const Value& arg) {
  const Ref<BaseEvent> kept = this;
  OnDispatchEvent(id, arg);
}

void BaseEvent::DispatchEventAsyn(int id, Args arg) {
  // The copy keeps the values until Update, whatever becomes of the caller's array.
  state_->asynEventWaitList.Request(id, std::vector<Value>(arg.begin(), arg.end()));
}

void BaseEvent::DispatchEventSingleAsyn(int id, const Value& arg) {
  state_->asynEventWaitListSingle.Request(id, arg);
}

void BaseEvent::Update() {
  // A nested Update returns at once, since its EndStep would erase the entries that the outer
  // Deliver is walking.
  if (std::exchange(state_->isDelivering, true)) return;
  const Ref<BaseEvent> kept = this;
  // Declared after `kept`, so the flag is reset before that reference is released.
  const ScopeExit done([this] { state_->isDelivering = false; });
  // A single-kind request from an array handler is still delivered in this Update; an array
  // request from a single-kind handler waits for the next.
  state_->asynEventWaitList.Deliver([this](int id, Args arg) { OnDispatchEvent(id, arg); });
  state_->asynEventWaitListSingle.Deliver(
      [this](int id, const Value& arg) { OnDispatchEvent(id, arg); });
}

// Immediate and deferred dispatches both end here, so an override sees both.
void BaseEvent::OnDispatchEvent(int id, Args arg) { state_->listener.Dispatch(id, arg); }

void BaseEvent::OnDispatchEvent(int id, const Value& arg) {
  state_->listenerSingle.Dispatch(id, arg);
}

void BaseEvent::Destroy() {
  // Freeing the handlers may release the last outside reference while members are still being
  // cleared.
  const Ref<BaseEvent> kept = this;
  state_->listener.Clear();
  state_->listenerSingle.Clear();
  state_->asynEventWaitList.Clear();
  state_->asynEventWaitListSingle.Clear();
}

void BaseEvent::Describe(TypeBuilder<BaseEvent>& type) {
  // Scripts pass the arguments as one table, which is how their handlers get them.
  using Array = const std::vector<Value>&;
  type.Constructor<>()
      .StaticMethod("UpdateAll", &UpdateAll)
      .StaticMethod("DestroyAll", &DestroyAll)
      .Method("AddEvent", &BaseEvent::AddEvent)
      .Method("AddEventSingle", &BaseEvent::AddEventSingle)
      .Method("RemoveEvent", Overload<int>(&BaseEvent::RemoveEvent))
      .Method("RemoveEvent", Overload<int, const EventHandle&>(&BaseEvent::RemoveEvent))
      .Method("RemoveEventSingle", &BaseEvent::RemoveEventSingle)
      .Method("Update", &BaseEvent::Update)
      .Method("OnDispatchEvent",
              [](BaseEvent& self, int id, Array arg) { self.OnDispatchEvent(id, Args(arg)); })
      .Method("OnDispatchEvent", Overload<int, const Value&>(&BaseEvent::OnDispatchEvent))
      .Method("Destroy", &BaseEvent::Destroy);
  type.Method("DispatchEvent",
              [](BaseEvent& self, int id, Array arg) { self.DispatchEvent(id, arg); })
      .Defaults(Value());
  type.Method("DispatchEventAsyn",
              [](BaseEvent& self, int id, Array arg) { self.DispatchEventAsyn(id, arg); })
      .Defaults(Value());
  type.Method("DispatchEventSingle", &BaseEvent::DispatchEventSingle).Defaults(Value());
  type.Method("DispatchEventSingleAsyn", &BaseEvent::DispatchEventSingleAsyn).Defaults(Value());
}

}  // namespace ostrel::core
