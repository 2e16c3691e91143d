#pragma once

#include <deque>
#include <vector>

#include "core/names.h"
#include "reflect/callback.h"

namespace ostrel::core {

/// Joins several operations into one progress and one completion. Create a handle for each, add the
/// completion calls, then call RefreshAsyncHandles once in case all have finished already.
class AsyncCombiner : public Object {
 public:
  /// Keeps its combiner alive.
  class AsyncHandle {
   public:
    /// A second call counts towards the progress again.
    void Finish() const;

   private:
    friend class AsyncCombiner;
    AsyncHandle(Ref<AsyncCombiner> combiner, size_t handle)
        : mCombiner(std::move(combiner)), mHandle(handle) {}

    Ref<AsyncCombiner> mCombiner;
    size_t mHandle;
  };

  void SetProgressBack(Callback<void(float)> progress) { mProgressBack = std::move(progress); }

  AsyncHandle CreateAsyncHandle();
  void AddCompletionCall(Callback<void()> call);
  /// Runs the completion calls, each once, if every handle has finished.
  void RefreshAsyncHandles();

 private:
  std::deque<Callback<void()>> mCompletionCallBacks;
  std::vector<bool> mAsyncHandles;
  int mCompleteCount = 0;
  Callback<void(float)> mProgressBack;
};

}  // namespace ostrel::core
