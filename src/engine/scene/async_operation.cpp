/*
 * Keeps the actions that wait for an operation and runs them once it completes.
 */
#include "engine/scene/async_operation.h"

#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

void AsyncOperation::WhenDone(Callback<void()> action) {
  if (isDone_) {
    Guarded(action);
  } else {
    actions_.push_back(std::move(action));
  }
}

void AsyncOperation::Complete() {
  // An action may drop the last other reference, so this one keeps the object alive through the
  // loop.
  const Ref<AsyncOperation> kept = this;
  isDone_ = true;
  // With isDone_ already set, an action that calls WhenDone gets its new action run at once.
  for (const Callback<void()>& action : std::exchange(actions_, {})) Guarded(action);
}

void AsyncOperation::Describe(TypeBuilder<AsyncOperation>& type) {
  type.Property("isDone", &Self::IsDone)
      .Property("progress", &Self::GetProgress)
      .Method("WhenDone", &Self::WhenDone);
}

}  // namespace ostrel::engine
