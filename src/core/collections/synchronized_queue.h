#pragma once

#include <algorithm>
#include <deque>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "core/names.h"

namespace ostrel::core {

/// A FIFO whose every operation holds one lock.
template <class T>
class SynchronizedQueue {
 public:
  /// It grows block by block without moving its items, so a capacity reserves nothing.
  explicit SynchronizedQueue(int /*capacity*/ = 0) {}

  int Count() const {
    const std::lock_guard lock(mRoot);
    return static_cast<int>(mQueue.size());
  }

  bool Contains(const T& obj) const {
    const std::lock_guard lock(mRoot);
    return std::ranges::find(mQueue, obj) != mQueue.end();
  }

  void Enqueue(T value) {
    const std::lock_guard lock(mRoot);
    mQueue.push_back(std::move(value));
  }

  /// These two raise an InvalidOperation error when it is empty.
  T Dequeue() {
    const std::lock_guard lock(mRoot);
    RequireItem();
    T first = std::move(mQueue.front());
    mQueue.pop_front();
    return first;
  }
  T Peek() const {
    const std::lock_guard lock(mRoot);
    RequireItem();
    return mQueue.front();
  }

  void Clear() {
    std::deque<T> dropped;  // dies outside the lock
    const std::lock_guard lock(mRoot);
    dropped.swap(mQueue);
  }

  void TrimExcess() {
    const std::lock_guard lock(mRoot);
    mQueue.shrink_to_fit();
  }

  void CopyTo(std::span<T> array, int arrayIndex) const {
    const std::lock_guard lock(mRoot);
    if (arrayIndex < 0 || arrayIndex + mQueue.size() > array.size()) {
      Throw(ErrorKind::Argument, "the queue does not fit into the array");
    }
    std::ranges::copy(mQueue, array.begin() + arrayIndex);
  }

  std::vector<T> ToArray() const {
    const std::lock_guard lock(mRoot);
    return {mQueue.begin(), mQueue.end()};
  }

  /// Over a copy, so that other threads may go on.
  std::vector<T> GetEnumerator() const { return ToArray(); }

 private:
  void RequireItem() const {
    if (mQueue.empty()) Throw(ErrorKind::InvalidOperation, "the queue is empty");
  }

  std::deque<T> mQueue;
  mutable std::mutex mRoot;
};

}  // namespace ostrel::core
