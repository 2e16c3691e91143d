#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

class Component;
class RectTransform;
class Scene;
class Transform;

/// Whether a search goes into nodes that are not active in the hierarchy.
enum class Inactive : bool { Skip, Include };

/// The component searches that nodes and components share; `Derived` has a `SearchedNode()`.
///
/// T is a class, a base class or an interface. A node's components are searched in the order of
/// their adding, the transform first. The searches below and above begin at the node itself, which
/// is searched even when it is inactive, and go depth first.
template <class Derived>
class ComponentSearch {
 public:
  template <class T>
  Weak<T> GetComponent() const {
    return One<T>(Where().FindComponent(TypeOf<T>()));
  }
  template <class T>
  Weak<T> GetComponentInChildren(Inactive inactive = Inactive::Skip) const {
    return One<T>(Where().FindComponentInChildren(TypeOf<T>(), inactive));
  }
  template <class T>
  Weak<T> GetComponentInParent(Inactive inactive = Inactive::Skip) const {
    return One<T>(Where().FindComponentInParent(TypeOf<T>(), inactive));
  }

  template <class T>
  std::vector<Weak<T>> GetComponents() const {
    return All<T>(Where().FindComponents(TypeOf<T>()));
  }
  template <class T>
  std::vector<Weak<T>> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const {
    return All<T>(Where().FindComponentsInChildren(TypeOf<T>(), inactive));
  }
  template <class T>
  std::vector<Weak<T>> GetComponentsInParent(Inactive inactive = Inactive::Skip) const {
    return All<T>(Where().FindComponentsInParent(TypeOf<T>(), inactive));
  }

  /// On a node that is active in the hierarchy, Awake and OnEnable run inside this call.
  template <class T>
  Weak<T> AddComponent() const {
    static_assert(Described<T>, "a component class needs OSTREL_CLASS");
    return One<T>(Where().AddComponentOf(TypeOf<T>()));
  }
  template <class T>
  Weak<T> GetOrAddComponent() const {
    Weak<T> found = GetComponent<T>();
    return found ? found : AddComponent<T>();
  }

 private:
  auto& Where() const { return static_cast<const Derived*>(this)->SearchedNode(); }

  template <class T, class C>
  static Weak<T> One(C* component) {
    return reflect::detail::Downcast<T>(component);
  }
  template <class T, class C>
  static std::vector<Weak<T>> All(const std::vector<C*>& components) {
    std::vector<Weak<T>> all;
    all.reserve(components.size());
    for (C* component : components) all.push_back(One<T>(component));
    return all;
  }
};

/// A thing in a scene: a name, a place in the hierarchy, and components, of which the first is its
/// transform. A template, such as a loaded blueprint, is a tree of nodes outside every scene; its
/// components get no callbacks.
class StageNode final : public StageObject, public ComponentSearch<StageNode> {
  OSTREL_CLASS(StageNode, StageObject, "Stagehost")

 public:
  /// Use the Create functions.
  explicit StageNode(std::string_view name);
  ~StageNode() override;

  /// An active root of the active scene.
  static Weak<StageNode> Create(std::string_view name = "New Node");
  /// An active last child of `parent`, on its layer and at its origin.
  static Weak<StageNode> Create(std::string_view name, Transform& parent);
  /// The root of a template, which only the result owns. Making it the child of a node in a scene
  /// brings it to life.
  static Ref<StageNode> CreateTemplate(std::string_view name);

  /// The first node, in any scene, that is active in the hierarchy and has this name or ends this
  /// path "A/B". With a leading "/" the path starts at a root.
  static Weak<StageNode> Find(std::string_view path);
  static Weak<StageNode> FindWithTag(std::string_view tag);

  /// The first active component of that class in any scene, and all of them.
  static Component* FindAnywhere(const Type& type);
  static std::vector<Component*> FindAllAnywhere(const Type& type);

  const Weak<Transform>& GetTransform() const { return transform_; }
  /// Empty when its transform is a plain one.
  Weak<RectTransform> GetRectTransform() const;
  /// Empty for a template.
  Weak<Scene> GetScene() const;
  bool IsTemplate() const;

  bool GetActiveSelf() const { return activeSelf_; }
  /// Always false in a template.
  bool GetActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  /// From 0 to 31; see Layers.
  int GetLayer() const { return layer_; }
  void SetLayer(int layer);
  const std::string& GetTag() const { return tag_; }
  void SetTag(std::string_view tag) { tag_ = tag; }

  /// Left out of what the inspectors show.
  bool GetHidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  /// Moves it to the persistent scene, where it outlives scene loads. Only a root node moves: a
  /// node under another is refused with a warning, unless its root is persistent already.
  void KeepAcrossScenes();

  /// Calls the described method of that name on each component that has one. Returns whether any
  /// had; an error of one is logged, and the others are still called.
  bool SendMessage(std::string_view method, Args arguments = {});
  /// The same for the node that Find gives; logs an error when nothing takes it.
  static void SendMessageTo(std::string_view nodeName, std::string_view method,
                            std::string_view text);

  /// A live view: it changes when a component is added or destroyed.
  std::span<const Ref<Component>> Components() const { return components_; }

  /// Also adds, first, what the class requires (see RequireComponent). A RectTransform takes the
  /// place of a plain transform, whose handles then test false; a node has no second transform.
  Component* AddComponentOf(const Type& type);

  // The searches of ComponentSearch, by a run-time type.
  Component* FindComponent(const Type& type) const;
  Component* FindComponentInChildren(const Type& type, Inactive inactive) const;
  Component* FindComponentInParent(const Type& type, Inactive inactive) const;
  std::vector<Component*> FindComponents(const Type& type) const;
  std::vector<Component*> FindComponentsInChildren(const Type& type, Inactive inactive) const;
  std::vector<Component*> FindComponentsInParent(const Type& type, Inactive inactive) const;

 protected:
  void Teardown() override;

 private:
  friend class Component;
  friend class ComponentSearch<StageNode>;
  friend class LifeCycle;
  friend class RectTransform;
  friend class Scene;
  friend class Transform;

  StageNode& SearchedNode() const { return const_cast<StageNode&>(*this); }
  StageNode& Root() const;
  /// Its parent's children or its scene's roots; null for the root of a template.
  std::vector<Ref<StageNode>>* Siblings() const;
  /// Takes it out of its siblings, and tells nobody.
  Ref<StageNode> Detach();
  void UseRectTransform();
  void AddRequirementsOf(const Type& type);

  /// These stop, and say true, as soon as `visit` does.
  template <class Visit>
  bool VisitBelow(Inactive inactive, Visit&& visit) const;
  template <class Visit>
  bool VisitAbove(Inactive inactive, Visit&& visit) const;
  template <class Visit>
  static bool VisitActive(Visit&& visit);
  void CollectComponents(const Type& type, std::vector<Component*>& found) const;

  StageNode* parent_ = nullptr;
  /// Only roots have one.
  Scene* scene_ = nullptr;
  std::vector<Ref<StageNode>> children_;
  std::vector<Ref<Component>> components_;
  Weak<Transform> transform_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool hidden_ = false;
};

/// The names of the 32 layers: "Default" is 0 and "UI" is 5, and game.json names more.
class Layers {
  OSTREL_STATIC_CLASS(Layers, "Stagehost")

 public:
  /// -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  static void SetName(int layer, std::string_view name);
};

}  // namespace ostrel::engine
