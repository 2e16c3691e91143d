#include "core/utils/async_combiner.h"

#include <algorithm>

namespace ostrel::core {

void AsyncCombiner::AsyncHandle::Finish() const {
  // A copy, since the progress callback may drop this handle.
  const AsyncHandle handle = *this;
  AsyncCombiner& combiner = *handle.mCombiner;
  combiner.mProgressBack(static_cast<float>(++combiner.mCompleteCount) /
                         static_cast<float>(combiner.mAsyncHandles.size()));
  combiner.mAsyncHandles[handle.mHandle] = true;
  combiner.RefreshAsyncHandles();
}

AsyncCombiner::AsyncHandle AsyncCombiner::CreateAsyncHandle() {
  mAsyncHandles.push_back(false);
  return {this, mAsyncHandles.size() - 1};
}

void AsyncCombiner::AddCompletionCall(Callback<void()> call) {
  mCompletionCallBacks.push_back(std::move(call));
}

void AsyncCombiner::RefreshAsyncHandles() {
  if (std::ranges::find(mAsyncHandles, false) != mAsyncHandles.end()) return;
  const Ref<AsyncCombiner> kept = this;
  while (!mCompletionCallBacks.empty()) {
    const Callback<void()> call = std::move(mCompletionCallBacks.front());
    mCompletionCallBacks.pop_front();
    call();
  }
}

}  // namespace ostrel::core
