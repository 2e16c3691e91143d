#pragma once

#include <functional>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"

namespace ostrel::base {

/// Lets a map with text keys be searched by a view, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

/// A hash map with text keys, for where the order does not show.
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

/// A hash map that iterates in insertion order. Entries never move, so pointers and iterators stay
/// good until their own entry is removed.
template <class K, class V>
class OrderedMap {
  using Entries = std::list<std::pair<const K, V>>;
  static constexpr bool kTextKeys = std::is_same_v<K, std::string>;
  // Text keys are indexed by views of the entries' own keys.
  using IndexKey = std::conditional_t<kTextKeys, std::string_view, K>;
  using KeyArg = std::conditional_t<kTextKeys, std::string_view, const K&>;

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = Entries::value_type;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries) Set(key, value);
  }
  OrderedMap(const OrderedMap& other) {
    for (const auto& [key, value] : other) Set(key, value);
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap other) noexcept {
    entries_.swap(other.entries_);
    index_.swap(other.index_);
    return *this;
  }

  V* Find(KeyArg key) {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &found->second->second;
  }
  const V* Find(KeyArg key) const { return const_cast<OrderedMap*>(this)->Find(key); }
  bool Contains(KeyArg key) const { return index_.contains(key); }

  /// A missing key is a KeyNotFound error.
  V& At(KeyArg key) {
    if (V* value = Find(key)) return *value;
    Throw(ErrorKind::KeyNotFound, "the key is not in the map");
  }
  const V& At(KeyArg key) const { return const_cast<OrderedMap*>(this)->At(key); }

  V& operator[](KeyArg key) {
    V* value = Find(key);
    return value ? *value : Append(key, V());
  }

  /// A key that is there already keeps its place.
  V& Set(KeyArg key, V value) {
    V* old = Find(key);
    if (!old) return Append(key, std::move(value));
    std::swap(*old, value);
    return *old;
  }

  /// A key that is there already is an Argument error.
  V& Add(KeyArg key, V value) {
    if (Contains(key)) Throw(ErrorKind::Argument, "the key is in the map already");
    return Append(key, std::move(value));
  }

  // Values die once the map is whole again, since their destructors may come back to it.
  bool Remove(KeyArg key) {
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    Entries removed;
    removed.splice(removed.end(), entries_, found->second);
    index_.erase(found);
    return true;
  }
  void Clear() { *this = OrderedMap(); }

  /// Snapshots, for walks that may change the map.
  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
  }
  std::vector<V> Values() const {
    std::vector<V> values;
    values.reserve(size());
    for (const auto& entry : entries_) values.push_back(entry.second);
    return values;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  V& Append(KeyArg key, V value) {
    auto entry = entries_.emplace(entries_.end(), K(key), std::move(value));
    index_.emplace(entry->first, entry);
    return entry->second;
  }

  Entries entries_;
  std::unordered_map<IndexKey, iterator> index_;
};

}  // namespace ostrel::base
