#pragma once

#include <string>

#include "core/names.h"
#include "engine/scene/transform.h"

// A hierarchy path is the names down to the node itself, joined by "/". It starts below `root`, or
// at the very top when that is no ancestor.
namespace ostrel::core {

struct TransformExtensions {
  static std::string GetHierarchyPath(const Transform& transform,
                                      const Weak<Transform>& root = nullptr) {
    return GetHierarchPathLoop(transform, root, "");
  }
  /// The same, with `path` appended.
  static std::string GetHierarchPathLoop(const Transform& transform, const Weak<Transform>& root,
                                         std::string_view path);

  template <class T>
  static Weak<T> GetOrAddComponent(const Transform& transform) {
    return transform.GetOrAddComponent<T>();
  }
};

struct StageNodeExtensions {
  static std::string GetHierarchyPath(const StageNode& node,
                                      const Weak<Transform>& root = nullptr) {
    return TransformExtensions::GetHierarchyPath(*node.GetTransform(), root);
  }

  template <class T>
  static Weak<T> GetOrAddComponent(const StageNode& node) {
    return node.GetOrAddComponent<T>();
  }
};

struct ComponentExtensions {
  static std::string GetHierarchyPath(const Component& component,
                                      const Weak<Transform>& root = nullptr) {
    return TransformExtensions::GetHierarchyPath(*component.GetTransform(), root);
  }
};

}  // namespace ostrel::core
