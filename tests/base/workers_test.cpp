/*
 * Tests the worker pool, the queue of the main thread and the cancellation that ties them
 * together. Jobs block in Cancellation::Sleep, which returns true after its full time and false
 * when cancelled; Shutdown wakes them and waits for them, so locals that they capture by reference
 * stay valid.
 */
#include "base/workers.h"

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "expect_error.h"

namespace ostrel {
namespace {

TEST(Workers, GrowWhileJobsBlockAndShutdownEndsThem) {
  constexpr int kJobs = 40;
  // Opens once all 40 jobs run at the same time, so a pool that did not grow would hang here.
  std::latch started(kJobs);
  std::atomic<int> woken = 0;
  for (int i = 0; i < kJobs; ++i) {
    Workers::Run([&] {
      started.count_down();
      // The huge time also checks that the wait does not overflow when it is converted for the
      // clock.
      if (!Cancellation().Sleep(1e300)) ++woken;
    });
  }
  started.wait();
  EXPECT_TRUE(PendingWork::Any());
  Workers::Shutdown();
  EXPECT_EQ(woken, kJobs);
  Workers::Run([] { FAIL(); });
  EXPECT_FALSE(PendingWork::Any());
}

TEST(Workers, ReportErrorsAndDoNotCountServices) {
  static std::promise<std::string> reported;
  Workers::SetErrorHandler([](const std::exception& error) { reported.set_value(error.what()); });
  // Would sleep for 1000 s, but the Shutdown below ends it.
  Workers::RunService([] { Cancellation().Sleep(1000); });
  EXPECT_FALSE(PendingWork::Any());
  Workers::Run([] { Throw(ErrorKind::Io, MainThread::IsCurrent() ? "main" : "worker"); });
  EXPECT_EQ(reported.get_future().get(), "worker");
  Workers::Shutdown();
}

TEST(MainThread, DrainsInOrderPastFailuresAndLeavesNewPostsForLater) {
  static std::string log;
  const auto onError = [](const std::exception& error) { log += error.what(); };
  // The inner post arrives during the first Drain and must wait for the second; otherwise a job
  // that posts itself again would keep Drain from returning.
  MainThread::Post([] {
    MainThread::Post([] { log += "c"; });
    Throw(ErrorKind::Io, "a");
  });
  MainThread::Post([] { log += MainThread::IsCurrent() ? "b" : "?"; });
  MainThread::Drain(onError);
  EXPECT_EQ(log, "ab");
  MainThread::Drain(onError);
  EXPECT_EQ(log, "abc");
}

TEST(Cancellation, RunsEachInstalledActionOnce) {
  const Cancellation cancellation;
  std::string log;
  EXPECT_TRUE(cancellation.Sleep(0.001));
  cancellation.OnCancel([&] { log += "dropped "; }).reset();
  const auto other = Cancellation().OnCancel([&] { log += "other "; });
  Cancellation::Subscription own = cancellation.OnCancel([&] {
    // An action may drop its own subscription while it runs, so reset must not wait for the action
    // here.
    own.reset();
    log += "own ";
  });
  cancellation.Cancel();
  cancellation.Cancel();
  const auto late = cancellation.OnCancel([&] { log += "late"; });
  EXPECT_EQ(log, "own late");
  EXPECT_FALSE(cancellation.Sleep(1000));
}

TEST(Cancellation, NoActionOutlivesItsSubscription) {
  for (int round = 0; round < 200; ++round) {
    const Cancellation cancellation;
    // Locals go in reverse order: the subscription, its target, then the thread. Ending the
    // subscription must therefore wait for an action already running on the other thread, or that
    // action would write to a freed int. The yields widen the window for this.
    const std::jthread canceller([&] { cancellation.Cancel(); });
    const auto target = std::make_unique<int>();
    const auto subscription = cancellation.OnCancel([raw = target.get()] {
      std::this_thread::yield();
      EXPECT_EQ(++*raw, 1);
    });
    std::this_thread::yield();
  }
}

}  // namespace
}  // namespace ostrel
