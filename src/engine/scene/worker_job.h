#pragma once

#include <exception>
#include <functional>

#include "engine/scene/async_operation.h"

namespace ostrel::engine {

/// A job for a worker that the main thread waits for: the operation completes at the start of a
/// frame after the job has ended, whether or not anyone holds it, and keeps the job's error,
/// whatever it threw. The job co-owns what it touches, and hands its result over through what it
/// shares with the waiter.
class WorkerJob final : public AsyncOperation {
 public:
  static Ref<WorkerJob> Start(std::function<void()> job);

  /// Once it is done: raises the error that the job raised, if any, as it was thrown; so an
  /// exception that is no std::exception is not swallowed on the worker but reaches the waiter.
  void RethrowError() const;

 private:
  std::exception_ptr error_;
};

}  // namespace ostrel::engine
