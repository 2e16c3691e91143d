#include "base/workers.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel::base {
namespace {

void PrintError(const std::exception& error) {
  std::fprintf(stderr, "%s\n", FullText(error).c_str());
}

constinit std::atomic<int> pendingWork = 0;
constinit std::atomic<void (*)(const std::exception&)> errorHandler = PrintError;

void RunGuarded(const std::function<void()>& action, void (*onError)(const std::exception&)) {
  try {
    action();
  } catch (const std::exception& error) {
    (onError ? onError : PrintError)(error);
  }
}

struct Job {
  std::optional<PendingWork> pending;  // first, so that it outlasts what the action holds
  std::function<void()> action;
};

class Pool {
 public:
  static Pool& Get() {
    static Pool* pool = [] {
      // The last resort for a program that ends without having called it.
      std::atexit(Workers::Shutdown);
      return new Pool;
    }();
    return *pool;
  }

  void Add(Job job) {
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    if (jobs_.size() >= idle_) {
      threads_.emplace_back([this] { Work(); });
      ++idle_;
    }
    jobs_.push_back(std::move(job));
    changed_.notify_one();
  }

  /// The threads end once the jobs accepted so far are done.
  std::vector<std::thread> Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
    return std::exchange(threads_, {});
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::optional<Job> job = std::move(jobs_.front());
      jobs_.pop_front();
      --idle_;
      lock.unlock();
      RunGuarded(job->action, [](const std::exception& error) {
        const auto handler = errorHandler.load();
        (handler ? handler : PrintError)(error);
      });
      job.reset();
      lock.lock();
      ++idle_;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool closed_ = false;
};

/// Never destroyed, since a worker may post while the program ends.
struct Mailbox {
  std::mutex mutex;
  std::vector<std::function<void()>> actions;

  static Mailbox& Get() {
    static auto* mailbox = new Mailbox;
    return *mailbox;
  }

  std::vector<std::function<void()>> TakeAll() {
    const std::lock_guard lock(mutex);
    return std::exchange(actions, {});
  }
};

}  // namespace

PendingWork::PendingWork() { ++pendingWork; }
PendingWork::PendingWork(const PendingWork&) : PendingWork() {}
PendingWork::~PendingWork() { --pendingWork; }
bool PendingWork::Any() { return pendingWork > 0; }

void Workers::Run(std::function<void()> job) { Pool::Get().Add({PendingWork(), std::move(job)}); }

void Workers::RunService(std::function<void()> job) {
  Pool::Get().Add({std::nullopt, std::move(job)});
}

void Workers::SetErrorHandler(void (*handler)(const std::exception& error)) {
  errorHandler = handler;
}

void Workers::Shutdown() {
  std::vector<std::thread> threads = Pool::Get().Close();
  Cancellation::CancelAll();
  for (std::thread& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

bool MainThread::IsCurrent() {
  thread_local const bool isMain = ::gettid() == ::getpid();
  return isMain;
}

void MainThread::Post(std::function<void()> action) {
  Mailbox& mailbox = Mailbox::Get();
  const std::lock_guard lock(mailbox.mutex);
  mailbox.actions.push_back(std::move(action));
}

void MainThread::Drain(void (*onError)(const std::exception& error)) {
  for (auto& action : Mailbox::Get().TakeAll()) RunGuarded(std::exchange(action, nullptr), onError);
}

void MainThread::DropPending() { Mailbox::Get().TakeAll(); }

}  // namespace ostrel::base
