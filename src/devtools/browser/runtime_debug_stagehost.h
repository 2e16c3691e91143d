#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devtools/browser/stagehost_node_data.h"
#include "devtools/debugger/debugger_panel.h"
#include "engine/math/vectors.h"
#include "ui/list/list_view.h"

namespace ostrel::engine {
class Button;
class Image;
class TextGraphic;
class Toggle;
}  // namespace ostrel::engine

namespace ostrel::devtools {

class BaseDraw;

/// The tree of the scene browser in a virtualised list: one row per visible entry.
class RuntimeDebugStagehostTreeView final : public ui::LoopListView {
  OSTREL_CLASS(RuntimeDebugStagehostTreeView, ui::LoopListView, "")

 public:
  using Entry = RuntimeDebugStagehostNodeData;

  Ref<Entry> treeViewData;
  /// The visible entries, flattened.
  std::vector<Ref<Entry>> datas;
  bool isInit = false;

  void Init();
  void SetTreeViewData(const Ref<Entry>& entry) { treeViewData = entry; }
  /// Rebuilds the model and the shown rows; the scroll position stays.
  void RefreshList();
  Weak<ui::LoopListViewItem> RefreshItem(const Weak<ui::LoopListView>& list, int index);
  void Release();
};

/// One row of the tree: expand button, caption, indent by depth.
class RuntimeDebugStagehostTreeViewItem final : public Behaviour {
  OSTREL_CLASS(RuntimeDebugStagehostTreeViewItem, Behaviour, "")

 public:
  using Entry = RuntimeDebugStagehostNodeData;

  Ref<Entry> data;
  Weak<Button> expandBtn;
  Weak<TextGraphic> name;
  Weak<Image> expandBtnText;
  Weak<RectTransform> expandBtnRect;
  Weak<Button> itemBtn;
  Weak<Image> bg;
  Weak<RectTransform> content;
  int offset = 20;
  bool isInit = false;
  Vector2 contentOrgPos;

  void Init();
  void Refresh(const Ref<Entry>& entry);
  void SetSelect(bool selected);

 private:
  void OnExpandClicked();
  void OnItemClicked();
};

/// The selected entry's name, its node's own active flag and a dump of its components.
class RuntimeDebugStagehostComponentView final : public Behaviour {
  OSTREL_CLASS(RuntimeDebugStagehostComponentView, Behaviour, "")

 public:
  Weak<TextGraphic> content;
  Weak<Toggle> activeToggle;
  Weak<TextGraphic> nameText;
  Weak<Button> closeBtn;
  Callback<void(bool value)> OnActiveToggleChange;
  /// Set while code changes the toggle, whose report is then dropped.
  bool activeToggleTag = false;
  std::string contentData;
  std::string tempInfo;
  /// Where the property editor goes: the content of a scroll view, which it sizes to the editor.
  Weak<RectTransform> rootContent;

  /// SetName to scripts; a component's own SetName names its node.
  void SetName_(const std::string& text);
  void SetActiveCurrent(bool value);
  void SetContent(const std::optional<std::vector<Weak<Component>>>& components);
  /// The class name, then each public property with a setter, then each public field.
  std::string GetInfo(const Weak<Component>& component);
  /// Builds the property editor of these objects under `rootContent`, and gives that its size.
  void SetContentDetail(const std::vector<Ref<Object>>& objects);

 protected:
  void OnEnable() override;

 private:
  void OnActiveToggleChangeInner(bool value);
  void OnClose();

  bool isHooked_ = false;
  Ref<BaseDraw> detail_;
};

/// The scene browser: tree view and component view over one model.
class RuntimeDebugStagehost final : public Behaviour {
  OSTREL_CLASS(RuntimeDebugStagehost, Behaviour, "")

 public:
  using Entry = RuntimeDebugStagehostNodeData;

  bool isShow = false;
  Weak<RuntimeDebugStagehostTreeView> treeView;
  Ref<Entry> rootData;
  Weak<RuntimeDebugStagehostComponentView> componentView;

  void Active();
  void Deactive();
  void Release();
  void SetRootData(const Ref<Entry>& entry) { rootData = entry; }
  static Ref<Entry> CreateDefaultRootNodeData();
  void OnSelect(const Ref<Entry>& entry);
  void OnActiveToggleChange(bool value);
};

/// The browser's tab. Its model outlives the content, so expansion and selection survive.
class RuntimeDebugStagehostPanel final : public DebuggerPanel {
  OSTREL_CLASS(RuntimeDebugStagehostPanel, DebuggerPanel, "")

 public:
  Weak<RuntimeDebugStagehost> runtimeDebugStagehost;
  Ref<RuntimeDebugStagehostNodeData> rootData;

  std::string GetBlueprintPath() const override { return "RuntimeDebugStagehost"; }
  void OnActive() override;
  void OnDeactive() override;
  void Release() override;
};

}  // namespace ostrel::devtools
