#pragma once

#include <cstdint>
#include <vector>

#include "core/names.h"
#include "reflect/callback.h"

namespace ostrel::core {

/// The handlers of one event, each in it once. They all have one signature, which the owner knows.
class Listeners final : public Object {
 public:
  struct Entry {
    /// Orders the entries, and lets a walk find its place again after any change.
    int64_t rank;
    CallbackBase handler;
    bool isUseOnce;
  };

  /// Nothing changes when an equal handler is there.
  void Add(const CallbackBase& handler, bool isUseOnce = false, bool isFirst = false);
  void Remove(const CallbackBase& handler);
  bool IsUseOnce(const CallbackBase& handler) const;
  const std::vector<Entry>& Entries() const { return entries_; }

  /// From the last to the first, without allocating. It skips handlers that are removed meanwhile,
  /// leaves out those that are added, and goes on when the owner drops the list.
  template <class Visit>
  void WalkBackwards(Visit visit) {
    const Ref<Listeners> kept = this;
    const int64_t firstRank = firstRank_;
    const Entry* entry = Before(lastRank_ + 1);
    while (entry && entry->rank >= firstRank) {
      const Entry running = *entry;
      visit(running.handler);
      entry = Before(running.rank);
    }
  }

 private:
  const Entry* Before(int64_t rank) const;

  std::vector<Entry> entries_;
  int64_t firstRank_ = 1;
  int64_t lastRank_ = 0;
};

}  // namespace ostrel::core
