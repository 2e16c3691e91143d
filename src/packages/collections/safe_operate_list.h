#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <ranges>
#include <utility>
#include <vector>

#include "base/error.h"
#include "packages/collections/simple_object_pool.h"

namespace ostrel::packages {

/// A growable list shared between the main thread and the download workers. Every operation takes
/// the list's re-entrant lock, reads included, and a walk goes over a locked copy, so the list may
/// change while it is walked (a receiver may remove itself while it is told something).
template <class T>
class SafeOperateList {
 public:
  using Copy = std::vector<T>;

  /// A walk over the items that the list held when it began. The copy comes from the Global pool
  /// of plain lists of T and goes back there, emptied, when the walk ends.
  class Enumerator {
   public:
    explicit Enumerator(const SafeOperateList& source)
        : list(SimpleObjectPool<Copy>::Global().Spwan()) {
      source.CopyInto(*list);
    }
    Enumerator(Enumerator&& other) noexcept
        : list(std::move(other.list)), position_(other.position_) {}
    Enumerator(const Enumerator&) = delete;
    Enumerator& operator=(const Enumerator&) = delete;
    ~Enumerator() { Dispose(); }

    /// Moves to the next item; false at the end.
    bool MoveNext() {
      if (!list || position_ + 1 >= static_cast<std::ptrdiff_t>(list->size())) {
        position_ = list ? static_cast<std::ptrdiff_t>(list->size()) : 0;
        return false;
      }
      ++position_;
      return true;
    }
    const T& Current() const { return list->at(static_cast<size_t>(position_)); }

    /// Gives the copy back; the enumerator is not used afterwards.
    void Dispose() {
      if (!list) return;
      list->clear();
      SimpleObjectPool<Copy>::Global().Recycle(std::exchange(list, nullptr));
    }

    // For a range-for over `list.GetEnumerator()`.
    auto begin() const { return list->cbegin(); }
    auto end() const { return list->cend(); }

   private:
    std::shared_ptr<Copy> list;
    std::ptrdiff_t position_ = -1;
  };

  SafeOperateList() = default;
  explicit SafeOperateList(int capacity) {
    items_.reserve(static_cast<size_t>(std::max(capacity, 0)));
  }
  SafeOperateList(std::initializer_list<T> items) : items_(items) {}
  template <std::ranges::input_range R>
  explicit SafeOperateList(const R& items)
      : items_(std::ranges::begin(items), std::ranges::end(items)) {}

  SafeOperateList(const SafeOperateList&) = delete;
  SafeOperateList& operator=(const SafeOperateList&) = delete;

  // Reads. An index out of range is an IndexOutOfRange error.
  T operator[](int index) const {
    const std::lock_guard lock(locker);
    return items_[Checked(index)];
  }
  int Count() const {
    const std::lock_guard lock(locker);
    return static_cast<int>(items_.size());
  }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  int IndexOf(const T& item) const {
    const std::lock_guard lock(locker);
    auto found = std::ranges::find(items_, item);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
  }
  /// The first item for which the predicate holds, or the empty T. The predicate runs under the
  /// lock.
  T Find(const std::function<bool(const T&)>& predicate) const {
    const std::lock_guard lock(locker);
    auto found = std::ranges::find_if(items_, predicate);
    return found == items_.end() ? T() : *found;
  }
  std::vector<T> ToArray() const {
    const std::lock_guard lock(locker);
    return items_;
  }

  // Writes.
  void Set(int index, T item) {
    const std::lock_guard lock(locker);
    items_[Checked(index)] = std::move(item);
  }
  void Add(T item) {
    const std::lock_guard lock(locker);
    items_.push_back(std::move(item));
  }
  template <std::ranges::input_range R>
  void AddRange(const R& items) {
    const std::lock_guard lock(locker);
    items_.insert(items_.end(), std::ranges::begin(items), std::ranges::end(items));
  }
  void Clear() {
    std::vector<T> dropped;  // dies outside the lock
    const std::lock_guard lock(locker);
    dropped.swap(items_);
  }
  /// An index from 0 to Count.
  void Insert(int index, T item) {
    const std::lock_guard lock(locker);
    items_.insert(items_.begin() + CheckedEnd(index), std::move(item));
  }
  template <std::ranges::input_range R>
  void InsertRange(int index, const R& items) {
    const std::lock_guard lock(locker);
    items_.insert(items_.begin() + CheckedEnd(index), std::ranges::begin(items),
                  std::ranges::end(items));
  }
  /// The first equal item; true when one was removed.
  bool Remove(const T& item) {
    const std::lock_guard lock(locker);
    auto found = std::ranges::find(items_, item);
    if (found == items_.end()) return false;
    items_.erase(found);
    return true;
  }
  /// The predicate runs under the lock. Returns how many went.
  int RemoveAll(const std::function<bool(const T&)>& predicate) {
    const std::lock_guard lock(locker);
    return static_cast<int>(std::erase_if(items_, predicate));
  }
  void RemoveAt(int index) {
    const std::lock_guard lock(locker);
    items_.erase(items_.begin() + Checked(index));
  }
  void RemoveRange(int index, int count) {
    const std::lock_guard lock(locker);
    if (index < 0 || count < 0 || static_cast<size_t>(index) + count > items_.size()) {
      Throw(ErrorKind::Argument, "the range is not inside the list");
    }
    items_.erase(items_.begin() + index, items_.begin() + index + count);
  }

  /// Dispose it, or let it go out of scope, when the walk ends.
  Enumerator GetEnumerator() const { return Enumerator(*this); }

 private:
  void CopyInto(Copy& copy) const {
    const std::lock_guard lock(locker);
    copy.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) copy.push_back(items_[i]);
  }

  size_t Checked(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
      Throw(ErrorKind::IndexOutOfRange, "the index is outside the list");
    }
    return static_cast<size_t>(index);
  }
  std::ptrdiff_t CheckedEnd(int index) const {
    if (index < 0 || static_cast<size_t>(index) > items_.size()) {
      Throw(ErrorKind::IndexOutOfRange, "the index is outside the list");
    }
    return index;
  }

  mutable std::recursive_mutex locker;
  std::vector<T> items_;
};

}  // namespace ostrel::packages
