#include "engine/scene/worker_job.h"

#include "base/workers.h"

namespace ostrel::engine {

Ref<WorkerJob> WorkerJob::Start(std::function<void()> job) {
  Ref<WorkerJob> operation = New<WorkerJob>();
  // The operation goes to the main thread with the completion, so that it is never released here.
  Workers::Run([operation, job = std::move(job)]() mutable {
    std::exception_ptr error;
    // Whatever it throws, a foreign exception too, ends the job, and the waiter rethrows it.
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    MainThread::Post([operation = std::move(operation), error] {
      operation->error_ = error;
      operation->Complete();
    });
  });
  return operation;
}

void WorkerJob::RethrowError() const {
  if (error_) std::rethrow_exception(error_);
}

}  // namespace ostrel::engine
