#pragma once

#include <coroutine>
#include <utility>

#include "engine/scene/async_operation.h"

namespace ostrel::packages {

/// Lets a coroutine of this folder wait for an engine operation: it goes on, on the main thread,
/// once the operation has completed, and at once when it has already.
class AsyncOperationAwaiter {
 public:
  explicit AsyncOperationAwaiter(Ref<AsyncOperation> operation)
      : operation_(std::move(operation)) {}

  bool await_ready() const { return !operation_ || operation_->IsDone(); }
  void await_suspend(std::coroutine_handle<> continuation) const {
    operation_->WhenDone([continuation] { continuation.resume(); });
  }
  void await_resume() const {}

 private:
  Ref<AsyncOperation> operation_;
};

struct AsyncOperationExtensions {
  /// `co_await AsyncOperationExtensions::GetAwaiter(request)`.
  static AsyncOperationAwaiter GetAwaiter(Ref<AsyncOperation> operation) {
    return AsyncOperationAwaiter(std::move(operation));
  }
};

}  // namespace ostrel::packages
