#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "reflect/object.h"

namespace ostrel::packages {

/// Told by a pool when the object leaves it and when it comes back. Both run under the pool's lock,
/// so they must not wait for another thread that uses the same pool.
class ISimpleObjectPoolItem {
 public:
  virtual ~ISimpleObjectPoolItem() = default;
  virtual void OnSpwaned() = 0;
  virtual void OnRecycled() = 0;
};

/// How a pool hands out its objects: a Ref for an Object, shared ownership for anything else, so
/// that an object used after it was given back is still alive.
template <class T>
using PoolRef = std::conditional_t<std::is_base_of_v<Object, T>, Ref<T>, std::shared_ptr<T>>;

/// A locked stack of reusable objects, with one shared instance per type. It never shrinks, and
/// objects keep what the recycler left in them.
template <class T>
class SimpleObjectPool {
 public:
  using Creater = std::function<PoolRef<T>()>;

  /// Without a creater, objects are made by the default constructor. The first `initCount` are
  /// made at once, and are told nothing.
  explicit SimpleObjectPool(int initCount = 0, Creater creater = {})
      : creater(creater ? std::move(creater) : DefaultCreater()) {
    if (initCount <= 0) return;
    stack.reserve(static_cast<size_t>(initCount));
    for (int i = 0; i < initCount; ++i) Push(this->creater());
  }

  SimpleObjectPool(const SimpleObjectPool&) = delete;
  SimpleObjectPool& operator=(const SimpleObjectPool&) = delete;

  /// The per-type shared pool, made on first use. It is never destroyed, so that workers may still
  /// use it while statics die.
  static SimpleObjectPool& Global() {
    static SimpleObjectPool& global = *new SimpleObjectPool();
    return global;
  }

  /// An idle object, or a new one.
  PoolRef<T> Spwan() {
    const std::lock_guard lock(locker_);
    PoolRef<T> item;
    if (stack.empty()) {
      item = creater();
    } else {
      item = std::move(stack.back());
      stack.pop_back();
      idle_.erase(Identity(item));
    }
    if (auto* notified = AsItem(item)) notified->OnSpwaned();
    return item;
  }

  /// An empty item is ignored, and so is one that is idle already: handing one object to two users
  /// would mix their data.
  void Recycle(PoolRef<T> item) {
    if (!item) return;
    const std::lock_guard lock(locker_);
    if (idle_.contains(Identity(item))) return;
    if (auto* notified = AsItem(item)) notified->OnRecycled();
    Push(std::move(item));
  }

  /// Idle objects, for tests and debug texts.
  int IdleCount() const {
    const std::lock_guard lock(locker_);
    return static_cast<int>(stack.size());
  }

 private:
  static Creater DefaultCreater() {
    if constexpr (std::is_base_of_v<Object, T>) {
      return [] { return New<T>(); };
    } else {
      return [] { return std::make_shared<T>(); };
    }
  }

  static const void* Identity(const PoolRef<T>& item) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return item.Identity();
    } else {
      return item.get();
    }
  }

  static ISimpleObjectPoolItem* AsItem(const PoolRef<T>& item) {
    if constexpr (std::is_polymorphic_v<T>) {
      if constexpr (std::is_base_of_v<Object, T>) {
        return dynamic_cast<ISimpleObjectPoolItem*>(item.Get());
      } else {
        return dynamic_cast<ISimpleObjectPoolItem*>(item.get());
      }
    } else {
      return nullptr;
    }
  }

  void Push(PoolRef<T> item) {
    idle_.insert(Identity(item));
    stack.push_back(std::move(item));
  }

  // Re-entrant, so that a notification may use the pool again.
  mutable std::recursive_mutex locker_;
  std::vector<PoolRef<T>> stack;
  std::unordered_set<const void*> idle_;
  Creater creater;
};

}  // namespace ostrel::packages
