/*
 * Builds the tree of scenes and stage nodes for a debugging browser and refreshes it in place. An
 * expanded entry asks its creator for children; the creator finds or makes an entry by key, then
 * hands it to a callback that refreshes it before adding it to the parent's list. Entries live in
 * the creator's map between passes, which is how expansion and selection survive a rebuild.
 * Expanding and selecting set flags and raise callbacks copied down from the parent, while the
 * rebuilding itself is left to RefreshChildNodes.
 */
#include "devtools/browser/stagehost_node_data.h"

#include <fmt/core.h>

#include <functional>
#include <limits>
#include <unordered_set>

#include "base/scope_exit.h"
#include "engine/scene/transform.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

using Entry = RuntimeDebugStagehostNodeData;

/// Deeper than any scene can nest; a tree that a script has linked by hand may go no further.
constexpr int kDeepestRefresh = 1100;

// The cast is unchecked, so source has to be a StageNode, as it is when the call comes through
// CreateNodeEntries.
void InitNodeEntry(Entry& entry, Object& source) {
  auto& node = static_cast<StageNode&>(source);
  entry.obj = &node;
  entry.type = RuntimeDebugNodeType::StageNode;
  entry.name = node.GetName();
  entry.isRoot = false;
  // A separate creator for the new entry, because ClearDataMap drops the keys that one parent's
  // pass did not meet; two parents sharing a map would evict each other's children.
  entry.nodeCreator = New<RDKObjCreateObjNodeCreator>();
}

}  // namespace

// ---- the entry ----

Weak<Entry>& Entry::currentSelectData() {
  static Weak<Entry> selected;
  return selected;
}

// Counts the live scene or node, not childs, so a collapsed entry can still tell how many children
// it has.
int Entry::GetChildsCount() const {
  switch (type) {
    case RuntimeDebugNodeType::Root:
      return static_cast<int>(Scene::Loaded().size());
    case RuntimeDebugNodeType::StageNode:
      return obj ? obj->GetTransform()->GetChildCount() : 0;
    case RuntimeDebugNodeType::Scene:
      return scene ? static_cast<int>(scene->Roots().size()) : 0;
  }
  return 0;
}

void Entry::RefreshChildNodes() {
  // Scripts can hand an entry its parent's creator, or an ancestor's node, and so make it its own
  // descendant.
  static int nesting = 0;
  // If A's creator yields A again, the inner call finds the flag set by the outer one. Throwing
  // before the guard exists leaves the flag and the count to the outer call, whose own guard
  // resets them.
  if (isRefreshing_) {
    Throw(ErrorKind::InvalidOperation, fmt::format("the entry {} is its own descendant", name));
  }
  // The count is shared by all trees. With 1100 calls running, the next one throws, before it has
  // raised the count.
  if (nesting == kDeepestRefresh) Throw(ErrorKind::InvalidOperation, "the tree is too deep");
  ++nesting;
  isRefreshing_ = true;
  // Undoes both marks on the early return below as well as when a creator or a child throws.
  const ScopeExit leave([this] {
    --nesting;
    isRefreshing_ = false;
  });
  // Clearing comes before the test, so a collapsed entry ends up empty. The child entries stay in
  // the creator's dataMap and come back with their state when it is expanded again.
  childs.clear();
  if (!isExpand || !nodeCreator) return;
  const Ref<Entry> self = this;
  nodeCreator->CreateNodes(self, [self](const Ref<Entry>& child) {
    child->RefreshChildNodes();
    self->childs.push_back(child);
  });
}

std::vector<Ref<Entry>> Entry::ToArray() {
  // Without recursion, and each entry once: a script may give the tree any depth, and may make an
  // entry its own child.
  std::vector<Ref<Entry>> all;
  // Raw pointers suffice: an entry that was met is held by all until the end, so its address
  // cannot be reused.
  std::unordered_set<const Entry*> met;
  std::vector<Ref<Entry>> pending{Ref<Entry>(this)};
  while (!pending.empty()) {
    Ref<Entry> entry = std::move(pending.back());
    pending.pop_back();
    if (!entry) Throw(ErrorKind::NullReference, "the tree holds an empty child");
    if (!met.insert(entry.Get()).second) {
      Throw(ErrorKind::InvalidOperation,
            fmt::format("the tree holds the entry {} more than once", entry->name));
    }
    // Reversed, because the last one is popped first. For children A and B, pending receives B,
    // then A; A and everything below it come out before B.
    pending.insert(pending.end(), entry->childs.rbegin(), entry->childs.rend());
    all.push_back(std::move(entry));
  }
  return all;
}

void Entry::SetExpand() {
  // The refresh that the event causes may drop this entry from its tree.
  const Ref<Entry> keep = this;
  // A toggle that leaves the rebuilding to the listener. Collapsing does not touch childs; the
  // next refresh empties them.
  if (!isExpand) {
    childs.clear();
    isExpand = true;
  } else {
    isExpand = false;
  }
  if (auto changed = OnExpandStateChanged) changed();
}

void Entry::SetSelected() {
  const Ref<Entry> keep = this;
  // The old selection is cleared before the new one is set, so selecting the same entry twice
  // still ends with isSelect true. Both callbacks run after the state is complete.
  if (const Ref<Entry> previous = currentSelectData().Get()) previous->isSelect = false;
  isSelect = true;
  currentSelectData() = this;
  if (auto select = OnSelect) select(keep);
  if (auto changed = OnDataChange) changed();
}

void Entry::SetActive(bool value) {
  if (!obj) return;
  obj->SetActive(value);
  if (auto changed = OnSetActiveState) changed();
}

std::optional<std::vector<Weak<Component>>> Entry::GetComponentInfo() const {
  if (!obj) return std::nullopt;
  return obj->GetComponents<Component>();
}

// ---- the creators ----

Ref<Entry> BaseRuntimeDebugStagehostNodeCreator::GetOrCreateNodeData(const Ref<Entry>& parent,
                                                                     int64_t key, Object& source) {
  // A map reference stays valid while other keys are added. InitData runs for a new key, not for a
  // known one, which keeps the caption from the first pass.
  Ref<Entry>& entry = dataMap[key];
  if (!entry) {
    entry = New<Entry>();
    InitData(*entry, source);
  }
  if (parent->depth == std::numeric_limits<int>::max()) {
    Throw(ErrorKind::Overflow, "the parent is too deep to have children");
  }
  // Renewed on every pass, so a callback replaced on the parent reaches its children at the next
  // refresh. Below a root of depth 0, scenes get 1 and their root nodes 2.
  entry->depth = parent->depth + 1;
  entry->OnExpandStateChanged = parent->OnExpandStateChanged;
  entry->OnDataChange = parent->OnDataChange;
  entry->OnSelect = parent->OnSelect;
  entry->OnSetActiveState = parent->OnSetActiveState;
  dataMapUseState[key] = true;
  return entry;
}

void BaseRuntimeDebugStagehostNodeCreator::ClearDataMap() {
  // The presence of a mark counts, not its value. With keys 1, 2 and 3 kept and 1 and 3 met, 2 is
  // erased; the marks are then emptied for the next pass.
  std::erase_if(dataMap,
                [this](const auto& item) { return !dataMapUseState.contains(item.first); });
  dataMapUseState.clear();
}

void BaseRuntimeDebugStagehostNodeCreator::CreateNodeEntries(const Ref<Entry>& parent,
                                                             std::span<const Ref<StageNode>> nodes,
                                                             const Created& created) {
  // A copy: a created handler may change the tree.
  const std::vector<Ref<StageNode>> walked(nodes.begin(), nodes.end());
  for (const Ref<StageNode>& node : walked) {
    if (!node) continue;
    // Keyed by instance ID, so nodes with equal names get entries of their own.
    created(GetOrCreateNodeData(parent, node->GetInstanceID(), *node));
  }
  ClearDataMap();
}

void RDKRootCreateSceneNodeCreator::CreateNodes(const Ref<Entry>& parent, const Created& created) {
  for (const Weak<Scene>& scene : Scene::Loaded()) {
    if (!scene) continue;
    const auto key = static_cast<int64_t>(std::hash<std::string>{}(scene->GetPath()));
    const Ref<Entry> entry = GetOrCreateNodeData(parent, key, *scene);
    // An entry outlives an unload and reload of its path; it follows the current scene.
    entry->scene = scene;
    created(entry);
  }
  ClearDataMap();
}

void RDKRootCreateSceneNodeCreator::InitData(Entry& entry, Object& source) {
  auto& scene = static_cast<Scene&>(source);
  entry.scene = &scene;
  entry.type = RuntimeDebugNodeType::Scene;
  entry.name = scene.GetName();
  entry.isRoot = false;
  entry.nodeCreator = New<RDKSceneCreateObjNodeCreator>();
}

void RDKSceneCreateObjNodeCreator::CreateNodes(const Ref<Entry>& parent, const Created& created) {
  // Clearing without a walk lets go of the entries below a scene that has gone, as no key was met.
  if (!parent->scene) return ClearDataMap();
  CreateNodeEntries(parent, parent->scene->Roots(), created);
}

void RDKSceneCreateObjNodeCreator::InitData(Entry& entry, Object& source) {
  InitNodeEntry(entry, source);
}

void RDKObjCreateObjNodeCreator::CreateNodes(const Ref<Entry>& parent, const Created& created) {
  if (!parent->obj) return ClearDataMap();
  CreateNodeEntries(parent, parent->obj->GetTransform()->ChildNodes(), created);
}

void RDKObjCreateObjNodeCreator::InitData(Entry& entry, Object& source) {
  InitNodeEntry(entry, source);
}

void Entry::Describe(TypeBuilder<Entry>& type) {
  // Hands out the entry, not the reference to the static handle, so reading the property gives no
  // way to change the selection past SetSelected.
  type.StaticProperty("currentSelectData", [] { return currentSelectData().Get(); })
      .Field("obj", &Self::obj)
      .Field("scene", &Self::scene)
      .Field("type", &Self::type)
      .Field("childs", &Self::childs)
      .Field("isExpand", &Self::isExpand)
      .Field("name", &Self::name)
      .Field("isRoot", &Self::isRoot)
      .Field("isSelect", &Self::isSelect)
      .Field("depth", &Self::depth)
      .Field("OnDataChange", &Self::OnDataChange)
      .Field("OnExpandStateChanged", &Self::OnExpandStateChanged)
      .Field("OnSelect", &Self::OnSelect)
      .Field("OnSetActiveState", &Self::OnSetActiveState)
      .Field("nodeCreator", &Self::nodeCreator)
      .Property("ChildsCount", &Self::GetChildsCount)
      .Method("RefreshChildNodes", &Self::RefreshChildNodes)
      .Method("ToArray", &Self::ToArray)
      .Method("SetExpand", &Self::SetExpand)
      .Method("SetSelected", &Self::SetSelected)
      .Method("SetActive", &Self::SetActive)
      .Method("Release", &Self::Release);
}

void BaseRuntimeDebugStagehostNodeCreator::Describe(
    TypeBuilder<BaseRuntimeDebugStagehostNodeCreator>& /*type*/) {}
void RDKRootCreateSceneNodeCreator::Describe(TypeBuilder<RDKRootCreateSceneNodeCreator>& type) {
  type.Constructor<>();
}
void RDKSceneCreateObjNodeCreator::Describe(TypeBuilder<RDKSceneCreateObjNodeCreator>& type) {
  type.Constructor<>();
}
void RDKObjCreateObjNodeCreator::Describe(TypeBuilder<RDKObjCreateObjNodeCreator>& type) {
  type.Constructor<>();
}

}  // namespace ostrel::devtools
