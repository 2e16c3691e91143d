/*
 * Builds, searches and takes apart the tree of nodes. A node owns its children and components
 * through references, while parent_ and scene_ are plain pointers back, so whatever takes a node
 * out of a list must clear them too; Detach does both. Adding components and tearing down run
 * hooks that may change the tree, so those paths work on copies and look again afterwards. The
 * searches run no hooks and walk the live lists through three visitors, which stop as soon as the
 * visit says true.
 */
#include "engine/scene/stage_node.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "engine/scene/console.h"
#include "engine/scene/describe_search.h"
#include "engine/scene/life_cycle.h"
#include "engine/scene/scene.h"

namespace ostrel::engine {
namespace {

constexpr size_t kLayerCount = 32;

std::array<std::string, kLayerCount>& LayerNames() {
  // Layers without a name hold an empty string, which the lookups below treat as unnamed.
  static std::array<std::string, kLayerCount> names{"Default", "", "", "", "", "UI"};
  return names;
}

/// Whether the node's name, with those above it, is the end of the path.
bool EndsPath(const StageNode& node, std::string_view path) {
  if (!path.ends_with(node.GetName())) return false;
  path.remove_suffix(node.GetName().size());
  if (path.empty()) return true;
  // The name must fill a whole step of the path: a node "A" does not match "XA", because "X" is
  // left over instead of a slash.
  if (!path.ends_with('/')) return false;
  path.remove_suffix(1);
  const Weak<Transform> parent = node.GetTransform()->GetParent();
  // Only a leading slash leaves nothing here, and it demands a root: "/A" fits a node "A" without
  // a parent, and no other.
  if (path.empty()) return !parent;
  return parent && EndsPath(*parent->GetNode(), path);
}

}  // namespace

StageNode::StageNode(std::string_view name) {
  SetName(name);
  const Ref<Transform> transform = New<Transform>();
  transform->node_ = this;
  transform_ = transform;
  // The transform stays the first component. UseRectTransform relies on that slot, and transform_
  // itself is only a weak handle.
  components_.push_back(transform);
}

// Only a template ends this way, without having been destroyed.
StageNode::~StageNode() {
  // Other references may keep a child alive longer than this node, and its parent_ would then
  // dangle.
  for (const Ref<StageNode>& child : children_) child->parent_ = nullptr;
  for (const Ref<Component>& component : components_) LifeCycle::Abandon(*component);
}

Weak<StageNode> StageNode::Create(std::string_view name) {
  const Ref<StageNode> node = CreateTemplate(name);
  // The active scene owns the node from here on, so the weak result outlives the local reference.
  Scene::GetActive()->AddRoot(node);
  return node;
}

Weak<StageNode> StageNode::Create(std::string_view name, Transform& parent) {
  const Ref<StageNode> node = CreateTemplate(name);
  node->layer_ = parent.GetNode()->layer_;
  node->transform_->SetParent(&parent, false);
  return node;
}

Ref<StageNode> StageNode::CreateTemplate(std::string_view name) { return New<StageNode>(name); }

// Ends the node's own components first, then its children, and only then unhooks it, so that the
// hooks still find the node in its place with its components.
void StageNode::Teardown() {
  LifeCycle::RefreshActivity(*this);
  LifeCycle::EndComponents(*this);

  // From the last, which is the cheapest to take out. A hook may have moved one to safety.
  const std::vector<Ref<StageNode>> children = children_;
  for (size_t i = children.size(); i-- > 0;) {
    if (children[i]->parent_ == this) LifeCycle::DestroyNow(*children[i]);
  }
  // What is still here, such as a child that a hook added meanwhile, is cut loose, so that no
  // parent_ points to this node.
  for (const Ref<StageNode>& child : std::exchange(children_, {})) child->parent_ = nullptr;

  // Taken before Detach, which clears parent_, and tested again below because it is told last.
  const Weak<StageNode> parent = parent_;
  Detach();
  for (const Ref<Component>& component : std::exchange(components_, {}))
    LifeCycle::Bury(*component);
  LifeCycle::Abandon(*this);
  if (parent) LifeCycle::Tell(*parent, false, LifeCycle::Notice::ChildrenChanged);
}

StageNode& StageNode::Root() const {
  StageNode* node = &SearchedNode();
  while (node->parent_) node = node->parent_;
  return *node;
}

std::vector<Ref<StageNode>>* StageNode::Siblings() const {
  return parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
}

Ref<StageNode> StageNode::Detach() {
  // The list may hold the last reference, so this one keeps the node alive through the erase and
  // for the caller.
  Ref<StageNode> self = this;
  if (std::vector<Ref<StageNode>>* siblings = Siblings()) {
    // Searches from the end, and a reverse iterator's base lies one past its element, hence the
    // step: for index 1, base() is index 2 and the next one's base() is index 1. The node must be
    // in the list that parent_ or scene_ names.
    siblings->erase(std::next(std::find(siblings->rbegin(), siblings->rend(), self)).base());
  }
  parent_ = nullptr;
  scene_ = nullptr;
  ++LifeCycle::HierarchyStamp();
  return self;
}

Weak<RectTransform> StageNode::GetRectTransform() const { return Cast<RectTransform>(transform_); }
Weak<Scene> StageNode::GetScene() const { return Root().scene_; }
bool StageNode::IsTemplate() const { return !Root().scene_; }

void StageNode::SetActive(bool active) {
  if (std::exchange(activeSelf_, active) != active) LifeCycle::RefreshActivity(*this);
}

void StageNode::SetLayer(int layer) { layer_ = static_cast<int>(CheckedIndex(layer, kLayerCount)); }

void StageNode::KeepAcrossScenes() {
  if (IsTemplate()) return;
  // A root that is in the persistent scene already is skipped by AddRoots.
  if (!parent_) return Scene::GetPersistent()->AddRoot(this);
  // Moving its root instead would take along everything else under it.
  if (GetScene() != Scene::GetPersistent()) {
    Console::LogWarning(fmt::format(
        "KeepAcrossScenes: {} is not a root node, so it goes with its scene", GetName()));
  }
}

bool StageNode::SendMessage(std::string_view method, Args arguments) {
  bool taken = false;
  // A copy, since a called method may add or destroy components; one destroyed meanwhile tests
  // false and is passed over.
  for (const Ref<Component>& component : std::vector(components_)) {
    if (!component || component->GetType().FindMethods(method).empty()) continue;
    // Set before the call, so a method that fails still counts as a receiver.
    taken = true;
    Guarded(
        [&] { New<NamedMethod>(component, std::string(method))->Call(arguments, TypeOf<void>()); });
  }
  return taken;
}

void StageNode::SendMessageTo(std::string_view nodeName, std::string_view method,
                              std::string_view text) {
  const Value arguments[] = {text};
  // Find sees only nodes active in the hierarchy, so an inactive receiver ends in the error below
  // just as a missing one does.
  if (const Weak<StageNode> node = Find(nodeName); node && node->SendMessage(method, arguments)) {
    return;
  }
  Console::LogError(fmt::format("The message {} to {} has no receiver.", method, nodeName));
}

Component* StageNode::AddComponentOf(const Type& type) {
  if (IsDestroyed()) Throw(ErrorKind::NullReference, "the StageNode has been destroyed");
  if (!type.DerivesFrom(TypeOf<Component>()) || !type.CanCreate()) {
    Throw(ErrorKind::Argument, type.FullName() + " is no component that can be added");
  }
  if (type == TypeOf<RectTransform>()) UseRectTransform();
  // Any transform class yields the one the node has, so asking for a plain Transform on a node
  // with a RectTransform returns that RectTransform.
  if (type.DerivesFrom(TypeOf<Transform>())) return transform_.Get();

  AddRequirementsOf(type);
  const Ref<Component> component = Cast<Component>(type.Create());
  // Set before Refresh, whose hooks may ask the component for its node.
  component->node_ = this;
  // Hooks of the required components, or the creation itself, may have destroyed this node. The
  // new component is then buried, which keeps its memory for the pointer returned below.
  if (IsDestroyed()) {
    LifeCycle::Bury(*component);
  } else {
    components_.push_back(component);
    if (auto* behaviour = Cast<Behaviour>(component.Get())) LifeCycle::Refresh(*behaviour);
  }
  return component.Get();
}

void StageNode::AddRequirementsOf(const Type& type) {
  // Requirements of base classes come first. A component that is already there, also one of a
  // derived class, meets a requirement and is not added twice.
  if (type.Base()) AddRequirementsOf(*type.Base());
  for (const Ref<Object>& attribute : type.OwnAttributes()) {
    const auto* requirement = Cast<RequireComponent>(attribute.Get());
    if (requirement && !FindComponent(requirement->required)) AddComponentOf(requirement->required);
  }
}

void StageNode::UseRectTransform() {
  if (GetRectTransform()) return;
  // Holds the old transform, which loses its place in components_ below but is still needed after
  // that.
  const Ref<Transform> plain = transform_;
  const Ref<RectTransform> rect = New<RectTransform>();
  rect->node_ = this;
  rect->localPosition_ = plain->localPosition_;
  rect->localRotation_ = plain->localRotation_;
  rect->localScale_ = plain->localScale_;
  plain->Invalidate();
  components_.front() = rect;
  transform_ = rect;
  IsTemplate() ? LifeCycle::Abandon(*plain) : LifeCycle::Bury(*plain);

  // Solves Refit's formula for the anchored position, so that the node stays where it was: with
  // the anchor point at 20 and a local x of 50 this gives 30, and Refit comes back to 20 + 30 =
  // 50.
  rect->anchoredPosition_ = rect->localPosition_.XY() - rect->AnchorPoint(rect->ParentRect());
  // For its children it had no rectangle so far.
  rect->rect_ = {};
  // Against the empty rectangle any other one counts as changed, so the child rectangles are
  // fitted to it. If it comes out empty too, they already have the right parent rectangle.
  rect->Refit();
}

template <class Visit>
bool StageNode::VisitBelow(Inactive inactive, Visit&& visit) const {
  if (visit(*this)) return true;
  // Walks the live list, so a visit must not change the hierarchy. An inactive child hides
  // everything below it, and a skipping search that starts at an inactive node in a scene visits
  // that node alone.
  for (const Ref<StageNode>& child : children_) {
    // In a template nothing is active in the hierarchy, so the search goes by the nodes' own flags.
    const bool searched = inactive == Inactive::Include ||
                          (child->activeSelf_ && (activeInHierarchy_ || IsTemplate()));
    if (searched && child->VisitBelow(inactive, visit)) return true;
  }
  return false;
}

template <class Visit>
bool StageNode::VisitAbove(Inactive inactive, Visit&& visit) const {
  for (const StageNode* node = this; node; node = node->parent_) {
    // An inactive ancestor is passed over but does not end the climb, since one further up may be
    // active.
    const bool searched = node == this || inactive == Inactive::Include || node->activeInHierarchy_;
    if (searched && visit(*node)) return true;
  }
  return false;
}

template <class Visit>
bool StageNode::VisitActive(Visit&& visit) {
  std::vector<Weak<Scene>> scenes = Scene::Loaded();
  // The persistent scene is not among the loaded ones, so it is added here and searched last.
  scenes.push_back(Scene::GetPersistent());
  for (const Weak<Scene>& scene : scenes) {
    for (const Ref<StageNode>& root : scene->Roots()) {
      if (root->activeInHierarchy_ && root->VisitBelow(Inactive::Skip, visit)) return true;
    }
  }
  return false;
}

Weak<StageNode> StageNode::Find(std::string_view path) {
  StageNode* found = nullptr;
  VisitActive([&](const StageNode& node) {
    // The assignment is part of the condition: a pointer that is not null counts as true and ends
    // the search at the first match.
    return EndsPath(node, path) && (found = &node.SearchedNode());
  });
  return found;
}

Weak<StageNode> StageNode::FindWithTag(std::string_view tag) {
  StageNode* found = nullptr;
  VisitActive(
      [&](const StageNode& node) { return node.tag_ == tag && (found = &node.SearchedNode()); });
  return found;
}

Component* StageNode::FindAnywhere(const Type& type) {
  Component* found = nullptr;
  VisitActive([&](const StageNode& node) { return (found = node.FindComponent(type)); });
  return found;
}

std::vector<Component*> StageNode::FindAllAnywhere(const Type& type) {
  std::vector<Component*> found;
  // The comma drops the empty result and says false, so the walk goes on through all active nodes.
  VisitActive([&](const StageNode& node) { return node.CollectComponents(type, found), false; });
  return found;
}

void StageNode::CollectComponents(const Type& type, std::vector<Component*>& found) const {
  for (const Ref<Component>& component : components_) {
    if (type.IsInstance(*component)) found.push_back(component.Get());
  }
}

Component* StageNode::FindComponent(const Type& type) const {
  // With several matches the earliest added wins, as components_ keeps the order of adding.
  for (const Ref<Component>& component : components_) {
    if (type.IsInstance(*component)) return component.Get();
  }
  return nullptr;
}

Component* StageNode::FindComponentInChildren(const Type& type, Inactive inactive) const {
  Component* found = nullptr;
  VisitBelow(inactive, [&](const StageNode& node) { return (found = node.FindComponent(type)); });
  return found;
}

Component* StageNode::FindComponentInParent(const Type& type, Inactive inactive) const {
  Component* found = nullptr;
  VisitAbove(inactive, [&](const StageNode& node) { return (found = node.FindComponent(type)); });
  return found;
}

std::vector<Component*> StageNode::FindComponents(const Type& type) const {
  std::vector<Component*> found;
  CollectComponents(type, found);
  return found;
}

std::vector<Component*> StageNode::FindComponentsInChildren(const Type& type,
                                                            Inactive inactive) const {
  std::vector<Component*> found;
  VisitBelow(inactive,
             [&](const StageNode& node) { return node.CollectComponents(type, found), false; });
  return found;
}

std::vector<Component*> StageNode::FindComponentsInParent(const Type& type,
                                                          Inactive inactive) const {
  std::vector<Component*> found;
  VisitAbove(inactive,
             [&](const StageNode& node) { return node.CollectComponents(type, found), false; });
  return found;
}

void StageNode::Describe(TypeBuilder<StageNode>& type) {
  // Both constructors go through Create, so a node made by reflection lands in a scene and is not
  // left as a template.
  type.Constructor([](std::string_view name) { return Create(name); })
      .Defaults("New Node")
      .Constructor([](std::string_view name, Transform& parent) { return Create(name, parent); })
      .StaticMethod("Find", &Find)
      .StaticMethod("FindWithTag", &FindWithTag)
      .StaticMethod("FindAnywhere", &FindAnywhere)
      .Property("transform", &Self::GetTransform)
      .Property("scene", &Self::GetScene)
      .Property("activeSelf", &Self::GetActiveSelf)
      .Property("activeInHierarchy", &Self::GetActiveInHierarchy)
      .Property("layer", &Self::GetLayer, &Self::SetLayer)
      .Property("tag", &Self::GetTag, &Self::SetTag)
      .Method("SetActive", &Self::SetActive)
      .Method("KeepAcrossScenes", &Self::KeepAcrossScenes)
      .Method("SendMessage", &Self::SendMessage)
      .Method("AddComponent", [](StageNode& node, const Value& kind) {
        return node.AddComponentOf(ComponentTypeOf(kind));
      });
  DescribeSearches(type);
}

int Layers::NameToLayer(std::string_view name) {
  const auto* found = std::ranges::find(LayerNames(), name);
  // An empty name would otherwise match the first unnamed layer, which is 1 at the start. If two
  // layers share a name, the lower number is returned.
  return name.empty() || found == LayerNames().end() ? -1 : found - LayerNames().begin();
}

std::string Layers::LayerToName(int layer) {
  // The cast turns a negative layer into a huge number, so one comparison refuses both -1 and 32.
  return static_cast<size_t>(layer) < kLayerCount ? LayerNames()[layer] : "";
}

void Layers::SetName(int layer, std::string_view name) { At(LayerNames(), layer) = name; }

void Layers::Describe(TypeBuilder<Layers>& type) {
  type.StaticMethod("NameToLayer", &NameToLayer).StaticMethod("LayerToName", &LayerToName);
}

}  // namespace ostrel::engine
