#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "reflect/callback.h"

namespace ostrel::devtools {

enum class RuntimeDebugNodeType { Root, StageNode, Scene };
OSTREL_ENUM(RuntimeDebugNodeType, "", Root, StageNode, Scene)

class BaseRuntimeDebugStagehostNodeCreator;

/// One entry of the scene browser's tree: the root, a loaded scene or a node. It keeps its caption,
/// expansion and selection for as long as its parent's passes find its scene or node.
class RuntimeDebugStagehostNodeData final : public Object {
  OSTREL_CLASS(RuntimeDebugStagehostNodeData, Object, "")

 public:
  using Entry = RuntimeDebugStagehostNodeData;

  /// The one selected entry, in any tree.
  static Weak<Entry>& currentSelectData();

  Weak<StageNode> obj;
  Weak<Scene> scene;
  RuntimeDebugNodeType type = RuntimeDebugNodeType::Root;
  /// Filled only while expanded.
  std::vector<Ref<Entry>> childs;
  bool isExpand = false;
  /// Taken once, when the entry is made.
  std::string name;
  bool isRoot = false;
  bool isSelect = false;
  int depth = 0;
  Callback<void()> OnDataChange;
  Callback<void()> OnExpandStateChanged;
  Callback<void(const Ref<Entry>& entry)> OnSelect;
  Callback<void()> OnSetActiveState;
  Ref<BaseRuntimeDebugStagehostNodeCreator> nodeCreator;

  /// 0 once the scene or node is gone.
  int GetChildsCount() const;
  /// Rebuilds the expanded part below, depth first. An entry met again below itself is an error.
  void RefreshChildNodes();
  /// Itself, then its children's, in pre-order; an entry that the tree holds twice is an error.
  std::vector<Ref<Entry>> ToArray();
  void SetExpand();
  void SetSelected();
  void SetActive(bool value);
  /// None for entries without a node.
  std::optional<std::vector<Weak<Component>>> GetComponentInfo() const;
  void Release() { childs.clear(); }

 private:
  bool isRefreshing_ = false;
};

/// Makes the children of one entry and keeps them by key between passes.
class BaseRuntimeDebugStagehostNodeCreator : public Object {
  OSTREL_CLASS(BaseRuntimeDebugStagehostNodeCreator, Object, "")

 public:
  using Entry = RuntimeDebugStagehostNodeData;
  using Created = Callback<void(const Ref<Entry>& child)>;

  std::map<int64_t, Ref<Entry>> dataMap;
  /// The keys met in the current pass.
  std::map<int64_t, bool> dataMapUseState;

  virtual void CreateNodes(const Ref<Entry>& parent, const Created& created) = 0;
  virtual Ref<Entry> GetOrCreateNodeData(const Ref<Entry>& parent, int64_t key, Object& source);
  virtual void InitData(Entry& entry, Object& source) = 0;

 protected:
  /// Drops the entries that this pass did not meet.
  void ClearDataMap();
  /// Walks nodes the same way for the scene's roots and a node's children.
  void CreateNodeEntries(const Ref<Entry>& parent, std::span<const Ref<StageNode>> nodes,
                         const Created& created);
};

/// The loaded scenes, keyed by their path.
class RDKRootCreateSceneNodeCreator final : public BaseRuntimeDebugStagehostNodeCreator {
  OSTREL_CLASS(RDKRootCreateSceneNodeCreator, BaseRuntimeDebugStagehostNodeCreator, "")

 public:
  void CreateNodes(const Ref<Entry>& parent, const Created& created) override;
  void InitData(Entry& entry, Object& source) override;
};

/// A scene's root nodes.
class RDKSceneCreateObjNodeCreator final : public BaseRuntimeDebugStagehostNodeCreator {
  OSTREL_CLASS(RDKSceneCreateObjNodeCreator, BaseRuntimeDebugStagehostNodeCreator, "")

 public:
  void CreateNodes(const Ref<Entry>& parent, const Created& created) override;
  void InitData(Entry& entry, Object& source) override;
};

/// A node's children.
class RDKObjCreateObjNodeCreator final : public BaseRuntimeDebugStagehostNodeCreator {
  OSTREL_CLASS(RDKObjCreateObjNodeCreator, BaseRuntimeDebugStagehostNodeCreator, "")

 public:
  void CreateNodes(const Ref<Entry>& parent, const Created& created) override;
  void InitData(Entry& entry, Object& source) override;
};

}  // namespace ostrel::devtools
