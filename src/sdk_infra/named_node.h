#pragma once

#include <string_view>

#include "engine/scene/behaviour.h"

namespace ostrel::sdk_infra {

/// The one T, on the node of that name. A missing node is made, and kept across scenes.
template <class T>
Weak<T> ComponentOnNamedNode(std::string_view name) {
  static Weak<T>& instance = *new Weak<T>;
  if (instance) return instance;
  Weak<StageNode> node = StageNode::Find(name);
  if (!node) {
    node = StageNode::Create(name);
    node->KeepAcrossScenes();
  }
  return instance = node->GetOrAddComponent<T>();
}

}  // namespace ostrel::sdk_infra
