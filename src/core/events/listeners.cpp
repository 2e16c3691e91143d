/*
 * Keeps handlers in a vector sorted by rank, where new entries take a rank beyond either end.
 * Ranks are not reused, which lets a walk resume after entries come and go.
 */
#include "core/events/listeners.h"

#include <algorithm>

namespace ostrel::core {

void Listeners::Add(const CallbackBase& handler, bool isUseOnce, bool isFirst) {
  std::erase_if(entries_, [](const Entry& entry) { return !entry.handler; });
  if (!handler || std::ranges::find(entries_, handler, &Entry::handler) != entries_.end()) return;
  if (isFirst) {
    // The first handler added at the back gets rank 1, and those put in front get 0, then -1.
    entries_.insert(entries_.begin(), {--firstRank_, handler, isUseOnce});
  } else {
    entries_.push_back({++lastRank_, handler, isUseOnce});
  }
}

void Listeners::Remove(const CallbackBase& handler) {
  const auto found = std::ranges::find(entries_, handler, &Entry::handler);
  if (found == entries_.end()) return;
  // What the handler captured dies once the list is whole again.
  const CallbackBase removed = found->handler;
  entries_.erase(found);
}

bool Listeners::IsUseOnce(const CallbackBase& handler) const {
  const auto found = std::ranges::find(entries_, handler, &Entry::handler);
  return found != entries_.end() && found->isUseOnce;
}

// With ranks 0, 1 and 2, Before(2) gives 1 even if 2 has just been removed.
const Listeners::Entry* Listeners::Before(int64_t rank) const {
  const auto next = std::ranges::lower_bound(entries_, rank, {}, &Entry::rank);
  return next == entries_.begin() ? nullptr : &*std::prev(next);
}

}  // namespace ostrel::core
