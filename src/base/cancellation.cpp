/*
 * Raises cancellation flags and wakes whoever waits on them. OnCancel enters an action in a
 * process-wide table under the address of its flag; Cancel runs the actions of one flag, CancelAll
 * those of all. Both set their flag before they read the table, and OnCancel enters its action
 * before it tests the flags, so a cancellation that races with an installation is noticed by at
 * least one side.
 */
#include "base/cancellation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ostrel::base {
namespace {

/// An OnCancel action, which runs at most once.
class Action {
 public:
  explicit Action(std::function<void()> wake) : wake_(std::move(wake)) {}

  void Run() {
    const std::lock_guard lock(mutex_);
    // wake_ is emptied before the call, so a second Run finds nothing to do. The mutex stays held
    // during the call, which makes a Disarm on another thread wait until the action has ended.
    if (const auto wake = std::exchange(wake_, nullptr)) wake();
  }

  void Disarm() {
    const std::lock_guard lock(mutex_);
    wake_ = nullptr;
  }

 private:
  std::recursive_mutex mutex_;  // an action may drop its own subscription
  std::function<void()> wake_;
};

/// Every installed action, by its flag. Never destroyed, since statics may hold subscriptions.
struct Actions {
  std::mutex mutex;
  std::multimap<const void*, std::shared_ptr<Action>> byFlag;

  static Actions& Get() {
    static auto* actions = new Actions;
    return *actions;
  }

  /// Null stands for every flag.
  std::vector<std::shared_ptr<Action>> Of(const void* flag) {
    // The actions are copied out so that they run without this lock: an action may then add or
    // drop subscriptions itself, and the shared pointers keep it alive if its entry is erased
    // meanwhile.
    const std::lock_guard lock(mutex);
    auto [entry, end] = flag ? byFlag.equal_range(flag) : std::pair(byFlag.begin(), byFlag.end());
    std::vector<std::shared_ptr<Action>> found;
    for (; entry != end; ++entry) found.push_back(entry->second);
    return found;
  }
};

constinit std::atomic<bool> allCancelled = false;

}  // namespace

struct Cancellation::State {
  std::atomic<bool> cancelled = false;
};

Cancellation::Cancellation() : state_(std::make_shared<State>()) {}

void Cancellation::Cancel() const {
  if (state_->cancelled.exchange(true)) return;
  for (const auto& action : Actions::Get().Of(state_.get())) action->Run();
}

void Cancellation::CancelAll() {
  allCancelled = true;
  for (const auto& action : Actions::Get().Of(nullptr)) action->Run();
}

bool Cancellation::IsCancelled() const { return state_->cancelled || allCancelled; }

void Cancellation::ThrowIfCancelled() const {
  if (IsCancelled()) Throw(ErrorKind::Cancelled, "the operation was cancelled");
}

bool Cancellation::Sleep(double seconds) const {
  constexpr double kLongest = 1e9;  // keeps the deadline within the clock's range
  std::mutex mutex;
  std::condition_variable woken;
  const Subscription subscription = OnCancel([&] {
    const std::lock_guard lock(mutex);
    woken.notify_one();
  });
  const std::chrono::duration<double> time(seconds > 0 ? std::min(seconds, kLongest) : 0);
  // Locked after OnCancel, which may run the action at once on this thread. Declared after the
  // subscription, it is also released first; otherwise the subscription's end could wait for an
  // action that itself waits for this mutex.
  std::unique_lock lock(mutex);
  return !woken.wait_for(lock, time, [&] { return IsCancelled(); });
}

Cancellation::Subscription Cancellation::OnCancel(std::function<void()> wake) const {
  Actions& actions = Actions::Get();
  const auto action = std::make_shared<Action>(std::move(wake));
  std::unique_lock lock(actions.mutex);
  const auto entry = actions.byFlag.emplace(state_.get(), action);
  lock.unlock();

  // Holding the flag keeps another one from taking its address.
  Subscription subscription(action.get(), [&actions, entry, action, flag = state_](void*) {
    // Disarm comes before the table's lock, since it may wait for a running action that needs that
    // lock.
    action->Disarm();
    const std::lock_guard removal(actions.mutex);
    actions.byFlag.erase(entry);
  });
  if (IsCancelled()) action->Run();
  return subscription;
}

}  // namespace ostrel::base
