#include "net/deferred_events.h"

#include <algorithm>

#include "core/events/base_event.h"
#include "net/connect.h"

namespace ostrel::net {

void DeferredEvents::Raise(int id) {
  const std::lock_guard lock(mutex_);
  if (std::ranges::count(ids_, id) == 0) ids_.push_back(id);
}

bool DeferredEvents::IsWaiting(int id) const {
  const std::lock_guard lock(mutex_);
  return std::ranges::count(ids_, id) != 0;
}

void DeferredEvents::Clear() {
  const std::lock_guard lock(mutex_);
  ids_.clear();
}

void DeferredEvents::MoveTo(BaseEvent& connection) {
  const std::lock_guard lock(mutex_);
  for (const int id : ids_) {
    const bool hasArgument = id != EventNumberUtils::CONNECT_PING_BROADCAST();
    connection.DispatchEventSingleAsyn(id, hasArgument ? Value(connection) : Value());
  }
  ids_.clear();
}

}  // namespace ostrel::net
