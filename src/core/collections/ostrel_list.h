#pragma once

#include <algorithm>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/number.h"
#include "core/names.h"

namespace ostrel::core {

/// An array list that shows its storage. For one thread.
template <class T>
class OstrelList {
 public:
  /// Goes by index and reads the size at every step, so the list may change under it.
  class Enumerator {
   public:
    explicit Enumerator(const OstrelList& list) : list_(&list) {}

    T operator*() const { return (*list_)[index_]; }
    Enumerator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(std::default_sentinel_t) const {
      return list_->mBuffer.empty() || index_ >= list_->mSize;
    }

   private:
    const OstrelList* list_;
    int index_ = 0;
  };

  /// Checked against the capacity, not against the size.
  T& operator[](int index) { return At(mBuffer, index); }
  const T& operator[](int index) const { return At(mBuffer, index); }

  int Size() const { return mSize; }
  void SetSize(int size) { mSize = size; }
  int Capacity() const { return static_cast<int>(mBuffer.size()); }

  void Add(T item) {
    if (mSize == Capacity()) mBuffer.resize(std::max(2 * Capacity(), kFirstCapacity));
    (*this)[mSize] = std::move(item);
    ++mSize;
  }

  /// An index that no item has appends.
  void Insert(int index, T item) {
    const bool isInside = Holds(index);
    Add(std::move(item));
    if (isInside) std::rotate(&mBuffer[index], &mBuffer[mSize - 1], mBuffer.data() + mSize);
  }

  /// These two never find an empty item; Remove does.
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  int IndexOf(const T& item) const { return IsNull(item) ? -1 : Find(item); }

  bool Remove(const T& item) {
    const int index = Find(item);
    RemoveAt(index);
    return index >= 0;
  }

  /// An index that no item has is ignored.
  void RemoveAt(int index) {
    if (!Holds(index)) return;
    std::rotate(&mBuffer[index], &mBuffer[index] + 1, &(*this)[mSize - 1] + 1);
    Pop();
  }

  /// The default value when there is no item.
  T Pop() {
    if (!Holds(0)) return T();
    T last = std::exchange((*this)[mSize - 1], T());
    --mSize;
    return last;
  }

  /// Keeps the storage, and what is in it.
  void Clear() { mSize = 0; }
  void Release() {
    mSize = 0;
    Trim();
  }
  void Trim() {
    if (mSize >= Capacity()) return;
    const std::vector<T> old = std::move(mBuffer);
    mBuffer.assign(old.begin(), old.begin() + std::max(mSize, 0));
  }

  /// The trimmed storage itself, good until the list grows; without data for an empty list.
  std::span<T> ToArray() {
    Trim();
    return mBuffer;
  }

  Enumerator GetEnumerator() const { return Enumerator(*this); }
  Enumerator begin() const { return GetEnumerator(); }
  std::default_sentinel_t end() const { return {}; }

  /// A stable exchange sort. `comparer(left, right)` is above 0 when left belongs after right.
  template <class CompareFunc>
  void Sort(CompareFunc comparer) {
    const int last = mSize - 1;
    int start = 0;
    for (bool exchanged = true; exchanged;) {
      exchanged = false;
      for (int i = start; i < last; ++i) {
        if (comparer((*this)[i], (*this)[i + 1]) > 0) {
          std::swap((*this)[i], (*this)[i + 1]);
          // What lies before a pass's first exchange is in order, but for the item moved down.
          if (!exchanged) start = std::max(i - 1, 0);
          exchanged = true;
        }
      }
    }
  }

 private:
  static constexpr int kFirstCapacity = 32;

  static bool IsNull(const T& item) {
    if constexpr (requires {
                    item.IsEmpty();
                    item.Identity();
                  }) {
      return item.IsEmpty();
    } else if constexpr (std::is_pointer_v<T>) {
      return !item;
    } else {
      return false;
    }
  }

  bool Holds(int index) const { return index >= 0 && index < mSize && index < Capacity(); }

  int Find(const T& item) const {
    for (int i = 0; Holds(i); ++i) {
      if (mBuffer[i] == item) return i;
    }
    return -1;
  }

  std::vector<T> mBuffer;
  int mSize = 0;
};

}  // namespace ostrel::core
