#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// A load or a request that completes on the main thread, at the start of a later frame. It can be
/// polled, awaited in a routine, or given an action. It completes whether or not anyone holds it.
class AsyncOperation : public Object {
  OSTREL_CLASS(AsyncOperation, Object, "Stagehost")

 public:
  bool IsDone() const { return isDone_; }
  virtual float GetProgress() const { return isDone_ ? 1.0f : 0.0f; }

  /// Runs the action at the completion, or at once after it. An error from it is logged.
  void WhenDone(Callback<void()> action);

 protected:
  void Complete();

 private:
  bool isDone_ = false;
  std::vector<Callback<void()>> actions_;
};

}  // namespace ostrel::engine
