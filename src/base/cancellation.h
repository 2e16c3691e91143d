#pragma once

#include <functional>
#include <memory>

#include "base/error.h"

namespace ostrel::base {

/// A flag by which one thread stops the work of another. Copies share the flag, and
/// Workers::Shutdown raises all of them.
class Cancellation {
 public:
  /// Keeps an OnCancel action installed. Its destructor waits for the action if that is running.
  using Subscription = std::shared_ptr<void>;

  Cancellation();
  // No move, so that none is ever without a flag.
  Cancellation(const Cancellation&) = default;
  Cancellation& operator=(const Cancellation&) = default;

  void Cancel() const;
  bool IsCancelled() const;
  /// Raises a Cancelled error.
  void ThrowIfCancelled() const;

  /// Returns false as soon as it is cancelled, and true after the whole time.
  bool Sleep(double seconds) const;

  /// Runs `wake` on the cancelling thread, or at once when that has happened already.
  [[nodiscard]] Subscription OnCancel(std::function<void()> wake) const;

 private:
  friend class Workers;
  static void CancelAll();

  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ostrel::base
