/*
 * Makes deep copies of node trees and of single objects by way of their stored members. For a
 * tree, Copier builds the nodes and components, copies the members while it maps old references to
 * new ones, and then calls NotifyLoaded on what it filled. Instantiate attaches the finished tree
 * to a parent or to the active scene after that. The script overloads take the same path, and also
 * accept a component or another engine object as the original.
 */
#include "engine/assets/instantiate.h"

#include <algorithm>
#include <unordered_map>

#include "base/scope_exit.h"
#include "engine/assets/stored_members.h"
#include "engine/assets/types.h"
#include "engine/scene/scene.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int kDeepestValue = 256;

void CopyPlacement(const Transform& from, Transform& to, bool isRect) {
  to.SetLocalRotation(from.GetLocalRotation());
  to.SetLocalScale(from.GetLocalScale());
  if (!isRect) return to.SetLocalPosition(from.GetLocalPosition());

  const auto& fromRect = static_cast<const RectTransform&>(from);
  // The casts are unchecked, so `isRect` may be true only when both transforms are RectTransforms.
  // BuildNode sees to that by adding one to the copy first.
  auto& toRect = static_cast<RectTransform&>(to);
  toRect.SetAnchorMin(fromRect.GetAnchorMin());
  toRect.SetAnchorMax(fromRect.GetAnchorMax());
  toRect.SetPivot(fromRect.GetPivot());
  toRect.SetSizeDelta(fromRect.GetSizeDelta());
  toRect.SetAnchoredPosition3D(fromRect.GetAnchoredPosition3D());
}

/// One deep copy. A tree is built first and filled in afterwards, so that every reference into it
/// has its counterpart by then.
class Copier {
 public:
  Ref<StageNode> CopyTree(const StageNode& original) {
    Ref<StageNode> root = BuildNode(original, nullptr);
    for (const auto& [from, to] : components_) CopyMembers(*from, *to);
    // Plain objects joined the list while the members were copied, so they hear NotifyLoaded
    // before the components.
    for (const auto& [from, to] : components_) filled_.emplace_back(to);
    Finish();
    return root;
  }

  Ref<Object> CopySingle(const Object& original) {
    Ref<Object> copy = CopyObject(original);
    Finish();
    return copy;
  }

 private:
  Ref<StageNode> BuildNode(const StageNode& original, const Weak<Transform>& parent) {
    Ref<StageNode> node = StageNode::CreateTemplate(original.GetName());
    const Transform& placement = *original.GetTransform();
    const bool isRect = placement.GetType() == TypeOf<RectTransform>();
    // This has to come before the transform is placed and noted in treeCopies_, since both use the
    // transform that the node has by then.
    if (isRect) node->AddComponentOf(TypeOf<RectTransform>());
    if (parent) node->GetTransform()->SetParent(parent, false);
    node->SetActive(original.GetActiveSelf());
    node->SetLayer(original.GetLayer());
    node->SetTag(original.GetTag());
    node->SetHidden(original.GetHidden());
    CopyPlacement(placement, *node->GetTransform(), isRect);

    // The first component is the transform, which CopyPlacement has dealt with and which gets its
    // own pair below.
    for (const Ref<Component>& component : original.Components().subspan(1)) {
      Component* copy = node->AddComponentOf(component->GetType());
      components_.emplace_back(component.Get(), copy);
      treeCopies_.emplace_back(component.Get(), copy);
    }
    treeCopies_.emplace_back(&original, node.Get());
    treeCopies_.emplace_back(&placement, node->GetTransform().Get());
    // Each child is added as the last one, so siblings keep their order.
    for (const Ref<StageNode>& child : placement.ChildNodes()) {
      BuildNode(*child, node->GetTransform());
    }
    return node;
  }

  Ref<Object> CopyObject(const Object& original) {
    Ref<Object> copy = original.GetType().Create();
    // The copy is noted before its members are read. When A holds B and B holds A, the copy of B
    // finds the copy of A here; noted later, the two would be copied without end.
    objectCopies_.emplace(const_cast<Object*>(&original), copy);
    CopyMembers(original, *copy);
    filled_.push_back(copy);
    return copy;
  }

  void CopyMembers(const Object& from, Object& to) {
    CopyMembers(from.GetType(), const_cast<Object*>(&from), &to);
  }

  // Takes a type and bare addresses so that it serves objects and structs alike. Plain fields are
  // assigned directly; other members go through CopyValue, which may swap references.
  void CopyMembers(const Type& type, void* from, void* to) {
    for (const StoredMember& member : StoredMembersOf(type)) {
      const Property& property = *member.property;
      if (member.isPlainField) {
        property.slot->assign(property.Address(to), property.Address(from));
      } else if (member.IsHandlerList()) {
        CopyHandlers(member, from, to);
      } else {
        member.Store(to, CopyValue(property.GetAt(from)));
      }
    }
  }

  void CopyHandlers(const StoredMember& member, void* from, void* to) {
    for (const CallbackBase& handler : member.Handlers(from).Handlers()) {
      const auto* named = Cast<NamedMethod>(handler.GetClosure().Get());
      // Only handlers that name a method on a target that still exists are carried over. A target
      // inside the tree is replaced by its copy, and one outside stays the same.
      if (!named || !named->target) continue;
      AddNamedHandler(member.Handlers(to), *member.property->type, CounterpartOf(*named->target),
                      named->method);
    }
  }

  Value CopyValue(Value value) {
    if (value.GetKind() < Value::Kind::Object) return value;
    // Counts the CopyValue calls that are under way, through lists, structs and objects together:
    // 256 may be nested, and the next one throws. The scope guard lowers the count on every way
    // out, errors included.
    if (depth_ == kDeepestValue) Throw(ErrorKind::InvalidOperation, "too deeply nested to copy");
    ++depth_;
    const ScopeExit leave([this] { --depth_; });
    return value.GetObject() ? CopyReferenced(*value.GetObject()) : CopyStruct(std::move(value));
  }

  Value CopyStruct(Value original) {
    const Type& type = *original.GetType();
    if (IsPlainData(type)) return original;
    // Members that are not stored keep the default of the type.
    Value copy = type.DefaultValue();
    CopyMembers(type, original.Address(), copy.Address());
    return copy;
  }

  Value CopyReferenced(Object& original) {
    // Engine objects are not copied at this point: one from the tree gives its counterpart, and
    // any other is shared.
    if (Cast<StageObject>(&original)) return CounterpartOf(original);
    if (const auto* list = Cast<ValueList>(&original)) {
      // Lists and maps are not noted in objectCopies_, so a list that two members share becomes
      // two lists in the copy.
      const auto copy = New<ValueList>(list->items, list->canHoldNone);
      for (Value& item : copy->items) item = CopyValue(std::move(item));
      return copy;
    }
    if (const auto* map = Cast<ValueMap>(&original)) {
      const auto copy = New<ValueMap>();
      for (const auto& [key, item] : map->entries) {
        copy->entries.emplace_back(CopyValue(key), CopyValue(item));
      }
      return copy;
    }
    Object* known = CounterpartOf(original);
    // A different object means that a copy exists already. One that cannot be created or is
    // destroyed stays shared with the original.
    if (known != &original || !original.GetType().CanCreate() || original.IsDestroyed()) {
      return known;
    }
    return CopyObject(original);
  }

  /// The object itself when it has no copy.
  Object* CounterpartOf(Object& original) {
    if (const auto found = objectCopies_.find(&original); found != objectCopies_.end()) {
      return found->second.Get();
    }
    // Sorted once, at the first search. The binary search relies on that order, so no pair may be
    // added afterwards; BuildNode is done before any member is copied.
    if (!std::exchange(isSorted_, true)) std::ranges::sort(treeCopies_);
    const auto found = std::ranges::lower_bound(treeCopies_, &original, {}, &Pair::first);
    return found != treeCopies_.end() && found->first == &original ? found->second : &original;
  }

  void Finish() {
    for (const Ref<Object>& object : filled_) NotifyLoaded(*object);
  }

  using Pair = std::pair<const Object*, Object*>;

  // In building order, a node before its children; members are copied and components notified in
  // this order.
  std::vector<Pair> components_;
  std::vector<Pair> treeCopies_;  // sorted when first searched; many trees never are
  bool isSorted_ = false;
  std::unordered_map<Ref<Object>, Ref<Object>> objectCopies_;
  std::vector<Ref<Object>> filled_;
  int depth_ = 0;
};

void Attach(const Ref<StageNode>& copy, const Weak<Transform>& parent) {
  if (parent) {
    copy->GetTransform()->SetParent(parent, false);
  } else {
    Scene::GetActive()->AddRoot(copy);
  }
}

/// Of a component, the copy of it in a copy of its node.
template <class CopyNode>
Ref<StageObject> InstantiateForScript(StageObject& original, CopyNode copyNode) {
  if (const auto* node = Cast<StageNode>(&original)) return copyNode(*node);
  const auto* component = Cast<Component>(&original);
  if (!component) return Cast<StageObject>(CopyStored(original));

  // The copy is found by its rank among the components of that type. If the original is the second
  // of three, its index is 1 and copies[1] is returned.
  const std::vector<Component*> kin = component->GetNode()->FindComponents(original.GetType());
  const auto index = static_cast<size_t>(std::ranges::find(kin, component) - kin.begin());
  const Weak<StageNode> copy = copyNode(*component->GetNode());
  if (!copy) return nullptr;
  const std::vector<Component*> copies = copy->FindComponents(original.GetType());
  // Awake may have run by now and changed the components of the copy, so the index is checked
  // again.
  return index < copies.size() ? copies[index] : nullptr;
}

}  // namespace

Weak<StageNode> Instantiate(const StageNode& original, const Weak<Transform>& parent) {
  const Ref<StageNode> copy = Copier().CopyTree(original);
  Attach(copy, parent);
  return copy;
}

Weak<StageNode> Instantiate(const StageNode& original, Vector3 position, Quaternion rotation,
                            const Weak<Transform>& parent) {
  const Ref<StageNode> copy = Copier().CopyTree(original);
  const bool active = copy->GetActiveSelf();
  // The copy stays inactive while it is attached, so that Awake finds it in its final place. A
  // world position depends on the parent, hence it is set after Attach; the last step restores the
  // original's own active state.
  copy->SetActive(false);
  Attach(copy, parent);
  if (!copy) return nullptr;
  copy->GetTransform()->SetPosition(position);
  copy->GetTransform()->SetRotation(rotation);
  copy->SetActive(active);
  return copy;
}

Ref<Object> CopyStored(const Object& original) {
  const Type& type = original.GetType();
  if (type == TypeOf<StageNode>() || type.DerivesFrom(TypeOf<Component>())) {
    Throw(ErrorKind::Argument, "a node or a component is copied with Instantiate");
  }
  Ref<Object> copy = Copier().CopySingle(original);
  // The name is no stored member that CopySingle would carry over, so it is set here.
  if (auto* asset = Cast<StageObject>(copy.Get())) {
    asset->SetName(static_cast<const StageObject&>(original).GetName());
  }
  return copy;
}

void DescribeInstantiate(TypeBuilder<StageObject>& type) {
  type.StaticMethod("Instantiate",
                    [](StageObject& original, Transform* parent) {
                      return InstantiateForScript(original, [&](const StageNode& node) {
                        return Instantiate(node, parent);
                      });
                    })
      .Defaults(nullptr)
      .StaticMethod("Instantiate",
                    [](StageObject& original, Vector3 at, Quaternion rotation, Transform* parent) {
                      // For an original that is neither a node nor a component, the place, the
                      // rotation and the parent play no part.
                      return InstantiateForScript(original, [&](const StageNode& node) {
                        return Instantiate(node, at, rotation, parent);
                      });
                    })
      .Defaults(nullptr);
}

}  // namespace ostrel::engine
