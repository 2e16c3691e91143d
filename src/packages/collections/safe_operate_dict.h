#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/ordered_map.h"
#include "packages/collections/simple_object_pool.h"

namespace ostrel::packages {

/// A key-value map shared between the main thread and the download workers. Every operation takes
/// the map's re-entrant lock, reads included, and a walk goes over a locked copy. Pairs keep the
/// order in which their keys were added.
template <class TKey, class TValue>
class SafeOperateDict {
 public:
  using Copy = OrderedMap<TKey, TValue>;

  /// A walk over the pairs that the map held when it began. The copy comes from the Global pool of
  /// plain maps of TKey to TValue and goes back there, emptied, when the walk ends.
  class Enumerator {
   public:
    explicit Enumerator(const SafeOperateDict& source)
        : dict(SimpleObjectPool<Copy>::Global().Spwan()) {
      source.CopyInto(*dict);
      next_ = dict->begin();
    }
    Enumerator(Enumerator&& other) noexcept
        : dict(std::move(other.dict)), next_(other.next_), current_(other.current_) {}
    Enumerator(const Enumerator&) = delete;
    Enumerator& operator=(const Enumerator&) = delete;
    ~Enumerator() { Dispose(); }

    bool MoveNext() {
      if (!dict || next_ == dict->end()) return false;
      current_ = next_++;
      return true;
    }
    const std::pair<const TKey, TValue>& Current() const { return *current_; }

    /// Gives the copy back; the enumerator is not used afterwards.
    void Dispose() {
      if (!dict) return;
      dict->Clear();
      SimpleObjectPool<Copy>::Global().Recycle(std::exchange(dict, nullptr));
    }

    auto begin() const { return std::as_const(*dict).begin(); }
    auto end() const { return std::as_const(*dict).end(); }

   private:
    std::shared_ptr<Copy> dict;
    typename Copy::iterator next_{};
    typename Copy::iterator current_{};
  };

  SafeOperateDict() = default;
  /// The capacity is only a hint.
  explicit SafeOperateDict(int /*capacity*/) {}
  explicit SafeOperateDict(const Copy& pairs) : map_(pairs) {}

  SafeOperateDict(const SafeOperateDict&) = delete;
  SafeOperateDict& operator=(const SafeOperateDict&) = delete;

  // Reads. A missing key is a KeyNotFound error.
  TValue operator[](const TKey& key) const {
    const std::lock_guard lock(locker);
    return map_.At(key);
  }
  bool ContainsKey(const TKey& key) const {
    const std::lock_guard lock(locker);
    return map_.Contains(key);
  }
  int Count() const {
    const std::lock_guard lock(locker);
    return static_cast<int>(map_.size());
  }
  std::vector<TKey> Keys() const {
    const std::lock_guard lock(locker);
    return map_.Keys();
  }
  std::vector<TValue> Values() const {
    const std::lock_guard lock(locker);
    return map_.Values();
  }
  /// True and the value when the key is there; false and the empty value otherwise.
  bool TryGetValue(const TKey& key, TValue& value) const {
    const std::lock_guard lock(locker);
    const TValue* found = map_.Find(key);
    value = found ? *found : TValue();
    return found != nullptr;
  }

  // Writes.
  /// Adds the key when it is missing.
  void Set(const TKey& key, TValue value) {
    const std::lock_guard lock(locker);
    map_.Set(key, std::move(value));
  }
  /// A key that is there already is an Argument error.
  void Add(const TKey& key, TValue value) {
    const std::lock_guard lock(locker);
    if (map_.Contains(key)) Throw(ErrorKind::Argument, "the key is in the map already");
    map_.Set(key, std::move(value));
  }
  /// Adds, or replaces the value of a key that is there: callers rely on the replacing.
  void TryAdd(const TKey& key, TValue value) { Set(key, std::move(value)); }
  void Clear() {
    Copy dropped;  // dies outside the lock
    const std::lock_guard lock(locker);
    std::swap(dropped, map_);
  }
  /// True when the key was there.
  bool Remove(const TKey& key) {
    std::optional<TValue> dropped;  // dies outside the lock
    const std::lock_guard lock(locker);
    if (const TValue* found = map_.Find(key)) dropped = *found;
    return map_.Remove(key);
  }

  /// Dispose it, or let it go out of scope, when the walk ends.
  Enumerator GetEnumerator() const { return Enumerator(*this); }

 private:
  void CopyInto(Copy& copy) const {
    const std::lock_guard lock(locker);
    for (const auto& [key, value] : map_) copy.Set(key, value);
  }

  mutable std::recursive_mutex locker;
  Copy map_;
};

}  // namespace ostrel::packages
