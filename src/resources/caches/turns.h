#pragma once

#include <algorithm>
#include <deque>
#include <functional>

#include "engine/scene/console.h"

namespace ostrel::resources {

/// Work that takes turns: at most a given number run at once, and the rest start in the order they
/// came as those end. Main thread only.
class Turns {
 public:
  /// Runs `start` now when fewer than `most` (at least 1) run, else once enough have ended. Each
  /// run ends with one call of End, but for a start that throws: that ends its turn, and its error
  /// is logged, so that it neither holds a turn nor reaches the caller whose End started it.
  void Take(int most, std::function<void()> start) {
    waiting_.push_back(std::move(start));
    Next(most);
  }
  void End(int most) {
    --running_;
    Next(most);
  }
  int Running() const { return running_; }

 private:
  void Next(int most) {
    while (!waiting_.empty() && running_ < std::max(1, most)) {
      ++running_;
      const std::function<void()> start = std::move(waiting_.front());
      waiting_.pop_front();
      if (!Guarded([&] { start(); })) --running_;
    }
  }

  std::deque<std::function<void()>> waiting_;
  int running_ = 0;
};

}  // namespace ostrel::resources
