#pragma once

#include <mutex>
#include <vector>

namespace ostrel::core {
class BaseEvent;
}

namespace ostrel::net {

/// The events that a connection has raised, on any thread, for its next step. It keeps only their
/// ids, so that a waiting event does not keep its own connection alive.
class DeferredEvents {
 public:
  /// An id that is waiting already keeps its place.
  void Raise(int id);
  bool IsWaiting(int id) const;
  void Clear();

  /// Makes them deferred events of the connection itself, which its BaseEvent::Update delivers.
  void MoveTo(core::BaseEvent& connection);

 private:
  mutable std::mutex mutex_;
  std::vector<int> ids_;
};

}  // namespace ostrel::net
