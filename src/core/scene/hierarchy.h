#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/names.h"
#include "engine/scene/transform.h"

namespace ostrel::core {

/// The walks behind TransformExtends and StageNodeExtends. They go through inactive nodes too.
namespace hierarchy {

enum class Direction { Down, Up };
/// Returns true to end the walk.
using Visitor = std::function<bool(Component&)>;

/// Visits the components of that type, depth first or from parent to parent. Returns the one at
/// which it ended.
Component* Walk(const Transform& start, Direction direction, bool includeSelf, const Type& type,
                const Visitor& visit);

void Dispose(const Transform& transform);
void DisposeChildren(const Transform& transform);
void SetLayer(Transform& transform, int layer, const std::function<bool(Transform&)>& filter,
              const std::function<void(Transform&)>& doSomething);

inline Transform& TransformOf(const StageNode& node) { return *node.GetTransform(); }
inline Transform& TransformOf(const Transform& transform) { return *transform.GetTransform(); }

}  // namespace hierarchy

/// What TransformExtends and StageNodeExtends share.
///
/// A search that finds nothing gives no list, not an empty one. The Find searches go through
/// inactive nodes, and the Get searches do not. An interface search for a T that is a class finds
/// nothing.
template <class Receiver>
class HierarchyExtends {
 public:
  template <class T>
  using List = std::optional<std::vector<Weak<T>>>;
  template <class T>
  using Filter = std::function<bool(T&)>;
  template <class T>
  using Action = std::function<void(T&)>;

  /// Destroys the node: at the end of the frame, or at once when no game is running.
  static void Dispose(const Receiver& r) { hierarchy::Dispose(At(r)); }
  static void DisposeChildren(const Receiver& r) { hierarchy::DisposeChildren(At(r)); }

  static std::string getHierarchyPath(const Receiver& r) { return At(r).GetPath(); }

  /// Over the whole subtree: the children of a node that is left out are still visited.
  static void SetLayer(const Receiver& r, int layer, const Filter<Transform>& filter = {},
                       const Action<Transform>& doSomething = {}) {
    hierarchy::SetLayer(At(r), layer, filter, doSomething);
  }
  static void SetLayer(const Receiver& r, int layer, int ignoreLayer) {
    SetLayer(r, layer, [=](Transform& t) { return t.GetNode()->GetLayer() != ignoreLayer; });
  }

  template <class T>
  static Weak<T> GetOrCreateComponent(const Receiver& r) {
    return r.template GetOrAddComponent<T>();
  }

  template <class T>
  static Weak<T> FindComponentInChildren(const Receiver& r, bool incudeSelf = true) {
    return Find<T>(At(r), Down, incudeSelf);
  }
  template <class T>
  static Weak<T> FindComponentInParent(const Receiver& r, bool incudeSelf = true) {
    return Find<T>(At(r), Up, incudeSelf);
  }

  // Of the starting node these take only the first T, and without asking the filter. The action
  // also runs on what the filter leaves out.

  template <class T>
  static List<T> FindComponentListInChildren(const Receiver& r, bool incudeSelf = true,
                                             Filter<T> filter = {}, Action<T> doSomething = {}) {
    return Collect<T>(At(r), Down, incudeSelf, filter, doSomething);
  }
  template <class T>
  static List<T> FindComponentListInParent(const Receiver& r, bool incudeSelf = true,
                                           Filter<T> filter = {}, Action<T> doSomething = {}) {
    return Collect<T>(At(r), Up, incudeSelf, filter, doSomething);
  }
  /// From the root of its hierarchy.
  template <class T>
  static List<T> FindAllComponentList(const Receiver& r, Filter<T> filter = {},
                                      Action<T> doSomething = {}) {
    return Collect<T>(*At(r).GetRoot(), Down, true, filter, doSomething);
  }

  // These sift the lists above for any component. Of the starting node they therefore see only the
  // transform. The action runs on what the filter takes.

  template <class T>
  static Weak<T> FindInterfaceInChildren(const Receiver& r, bool incudeSelf = true) {
    return First(FindInterfaceListInChildren<T>(r, incudeSelf));
  }
  template <class T>
  static Weak<T> FindInterfaceInParent(const Receiver& r, bool incudeSelf = true) {
    return First(FindInterfaceListInParent<T>(r, incudeSelf));
  }
  template <class T>
  static List<T> FindInterfaceListInChildren(const Receiver& r, bool incudeSelf = true,
                                             Filter<T> filter = {}, Action<T> doSomething = {}) {
    return Sift<T>(FindComponentListInChildren<Component>(r, incudeSelf), filter, doSomething);
  }
  template <class T>
  static List<T> FindInterfaceListInParent(const Receiver& r, bool incudeSelf = true,
                                           Filter<T> filter = {}, Action<T> doSomething = {}) {
    return Sift<T>(FindComponentListInParent<Component>(r, incudeSelf), filter, doSomething);
  }
  template <class T>
  static List<T> FindAllInterfaceList(const Receiver& r, Filter<T> filter = {},
                                      Action<T> doSomething = {}) {
    return Sift<T>(FindAllComponentList<Component>(r), filter, doSomething);
  }

  template <class T>
  static List<T> GetInterfacesList(const Receiver& r) {
    return Sift<T>(r.template GetComponents<Component>());
  }
  template <class T>
  static List<T> GetInterfaceListInChlidren(const Receiver& r) {
    return Sift<T>(r.template GetComponentsInChildren<Component>());
  }
  template <class T>
  static List<T> GetInterfaceListInParent(const Receiver& r) {
    return Sift<T>(r.template GetComponentsInParent<Component>());
  }
  template <class T>
  static Weak<T> GetInterface(const Receiver& r) {
    return First(GetInterfacesList<T>(r));
  }
  template <class T>
  static Weak<T> GetInterfaceInChlidren(const Receiver& r) {
    return First(GetInterfaceListInChlidren<T>(r));
  }
  template <class T>
  static Weak<T> GetInterfaceInParent(const Receiver& r) {
    return First(GetInterfaceListInParent<T>(r));
  }

  // The array forms: a vector is both a list and an array.

  template <class T>
  static List<T> FindComponentsInChildren(const Receiver& r, const auto&... rest) {
    return FindComponentListInChildren<T>(r, rest...);
  }
  template <class T>
  static List<T> FindComponentsInParent(const Receiver& r, const auto&... rest) {
    return FindComponentListInParent<T>(r, rest...);
  }
  template <class T>
  static List<T> FindAllComponents(const Receiver& r, const auto&... rest) {
    return FindAllComponentList<T>(r, rest...);
  }
  template <class T>
  static List<T> FindInterfacesInChildren(const Receiver& r, const auto&... rest) {
    return FindInterfaceListInChildren<T>(r, rest...);
  }
  template <class T>
  static List<T> FindInterfacesInParent(const Receiver& r, const auto&... rest) {
    return FindInterfaceListInParent<T>(r, rest...);
  }
  template <class T>
  static List<T> FindAllInterfaces(const Receiver& r, const auto&... rest) {
    return FindAllInterfaceList<T>(r, rest...);
  }
  template <class T>
  static List<T> GetInterfaces(const Receiver& r) {
    return GetInterfacesList<T>(r);
  }
  template <class T>
  static List<T> GetInterfacesInChlidren(const Receiver& r) {
    return GetInterfaceListInChlidren<T>(r);
  }
  template <class T>
  static List<T> GetInterfacesInParent(const Receiver& r) {
    return GetInterfaceListInParent<T>(r);
  }

 private:
  using enum hierarchy::Direction;

  static Transform& At(const Receiver& r) { return hierarchy::TransformOf(r); }

  template <class T>
  static Weak<T> First(const std::optional<std::vector<Weak<T>>>& list) {
    return list ? list->front() : nullptr;
  }

  template <class T>
  static Weak<T> Find(const Transform& start, hierarchy::Direction direction, bool includeSelf) {
    return Cast<T>(hierarchy::Walk(start, direction, includeSelf, TypeOf<T>(),
                                   [](Component&) { return true; }));
  }

  template <class T>
  static List<T> Collect(const Transform& start, hierarchy::Direction direction, bool includeSelf,
                         const Filter<T>& filter, const Action<T>& action) {
    std::vector<Weak<T>> found;
    if (T* own = includeSelf ? start.GetComponent<T>().Get() : nullptr) {
      found.push_back(own);
      if (action) action(*own);
    }
    hierarchy::Walk(start, direction, false, TypeOf<T>(), [&](Component& component) {
      T& item = dynamic_cast<T&>(component);
      if (!filter || filter(item)) found.push_back(&item);
      if (action) action(item);
      return false;
    });
    return found.empty() ? List<T>() : std::move(found);
  }

  template <class T>
  static List<T> Sift(const List<Component>& components, const Filter<T>& filter = {},
                      const Action<T>& action = {}) {
    if (ObjectClass<T> || !components) return std::nullopt;
    std::vector<Weak<T>> found;
    for (const Weak<Component>& component : *components) {
      T* item = dynamic_cast<T*>(component.Get());
      if (!item || (filter && !filter(*item))) continue;
      found.push_back(item);
      if (action) action(*item);
    }
    return found.empty() ? List<T>() : std::move(found);
  }
};

struct StageNodeExtends : HierarchyExtends<StageNode> {};

struct TransformExtends : HierarchyExtends<Transform> {
  static std::string GetHierarchyPath(const Transform& t) { return getHierarchyPath(t); }

  /// By a path that starts with the transform's own name.
  static Weak<Transform> FindWithNodePath(const Transform& tran, std::string_view nodePath);
};

}  // namespace ostrel::core
