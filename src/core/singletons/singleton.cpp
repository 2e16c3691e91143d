#include "core/singletons/singleton.h"

#include <algorithm>

#include "base/scope_exit.h"
#include "reflect/type_builder.h"

namespace ostrel::core {

void SingletonList::Add(const Ref<ISingleton>& singleton) {
  if (walks_ == 0) std::erase(entries_, Ref<ISingleton>());
  if (std::ranges::find(entries_, singleton) == entries_.end()) entries_.push_back(singleton);
}

void SingletonList::Remove(const Ref<ISingleton>& singleton) {
  std::ranges::replace(entries_, singleton, Ref<ISingleton>());
}

void SingletonList::ResetDataAll() { Walk(&ISingleton::ResetDataI); }

void SingletonList::DestroyAll() {
  Walk(&ISingleton::DestroyI);
  const auto dropped = std::exchange(entries_, {});
}

void SingletonList::Walk(void (ISingleton::*operation)()) {
  ++walks_;
  const ScopeExit done([this] { --walks_; });
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (const Ref<ISingleton> singleton = entries_[i]) (*singleton.*operation)();
  }
}

SingletonList& Manager::LIST() {
  static SingletonList& list = *new SingletonList;
  return list;
}

SingletonList& BaseManager::Manager::LIST() {
  static SingletonList& list = *new SingletonList;
  return list;
}

void BaseManager::Describe(TypeBuilder<BaseManager>& type) {
  type.Method("ResetData", &BaseManager::ResetData).Method("Destroy", &BaseManager::Destroy);
}

}  // namespace ostrel::core
