#pragma once

#include <string>
#include <vector>

#include "engine/canvas/widgets/toggle.h"
#include "lua/handles.h"
#include "ui/buttons/buttons.h"

namespace ostrel::ui {

/// An on/off control on the kit's button. An on toggle shows its pressed look.
class OstrelToggle : public OstrelButton {
  OSTREL_CLASS(OstrelToggle, OstrelButton, "")

 public:
  /// Seconds of the check mark's fade.
  static constexpr float fadeTime = 0.15f;

  Toggle::ToggleTransition toggleTransition = Toggle::ToggleTransition::Fade;
  /// The check mark.
  Weak<Graphic> graphic;
  HandlerList<void(bool)> onValueChanged;
  /// Raised on every click.
  HandlerList<void()> mOnToggleClick;

  bool GetIsOn() const { return isOn; }
  void SetIsOn(bool value) { SetIsOn(value, true); }
  void SetIsOn(bool value, bool sendCallback);
  /// Whether a click flips the state; a group clears it and decides itself.
  bool GetClickChange() const { return clickChange_; }
  void SetClickChange(bool change) { clickChange_ = change; }

  void OnClickInvoke() override;
  virtual void ShowSelectedGraphic(bool instant);

 protected:
  void Awake() override;
  void OnEnable() override;
  void DoStateTransition(SelectionState state, bool instant) override;
  virtual void OnToggleInvoke() { onValueChanged(isOn); }

 private:
  bool isOn = false;
  SelectionState curSelectionState = SelectionState::Normal;
  bool clickChange_ = true;
};

/// Keeps N clones of a template under a container, named after the template and their index.
class OstrelDuplicator : public Object {
  OSTREL_CLASS(OstrelDuplicator, Object, "")

 public:
  using OnDuplicatorCloneItem = Callback<void(int index, const Weak<StageNode>& node)>;
  using OnDuplicatorRemoveItem = Callback<void(int index, const Weak<StageNode>& node)>;
  using OnDuplicatorClearItem = Callback<void()>;
  using OnDuplicatorUpdateItem = Callback<void(int index, const Weak<StageNode>& node)>;

  std::vector<Weak<StageNode>> cloneObjects;
  bool m_UseTemplate = false;
  /// "Element" serves when it is empty.
  std::string templateName;
  Weak<StageNode> template_;
  Weak<StageNode> container;
  int m_Count = 1;
  OnDuplicatorCloneItem onDuplicatorCloneItem;
  /// Before the clone is destroyed.
  OnDuplicatorRemoveItem onDuplicatorRemoveItem;
  OnDuplicatorClearItem onDuplicatorClearItem;
  OnDuplicatorUpdateItem onDuplicatorUpdateItem;

  /// Fills in what is missing.
  void Initialize(const Weak<StageNode>& newContainer, const Weak<StageNode>& newTemplate);
  /// As many clones as the count: new ones are added, surplus ones destroyed.
  virtual void Clone();
  /// Forced, every child of the container but the template goes; otherwise only the surplus.
  virtual void Clear(bool force);
  virtual void Destroy() { Clear(true); }
  /// Calls the update callback for every clone.
  void UpdateItems();

  /// At least 0.
  int GetCount() const { return std::max(m_Count, 0); }
  void SetCount(int count) { m_Count = count; }
  bool GetUseTemplate() const { return false; }
  std::string GetCloneName(int index) const;

 private:
  Weak<StageNode> CloneOne(const std::string& name) const;
  void AddClones();
  void ClearRedundancy();
  void ClearAll();
};

/// Keeps exactly one selected index over a row of toggles: fixed children (List) or the clones of
/// a duplicator (Clone).
class OstrelToggleGroup : public UIBehaviour {
  OSTREL_CLASS(OstrelToggleGroup, UIBehaviour, "")

 public:
  enum class ListType { List, Clone };
  OSTREL_NESTED_ENUM(ListType, "OstrelToggleGroup", List, Clone)

  /// Raised with the newly selected index.
  using OstrelToggleGroupEvent = HandlerList<void(int)>;

  OstrelToggleGroupEvent onValueChanged;
  ListType type = ListType::List;
  Ref<OstrelDuplicator> duplicator = New<OstrelDuplicator>();
  std::vector<Weak<StageNode>> toggleList;

  /// The clones in clone mode, the fixed items in list mode.
  const std::vector<Weak<StageNode>>& GetToggleList() const;
  int GetCount() const { return static_cast<int>(GetToggleList().size()); }
  /// Honoured in clone mode only: it selects 0, then updates, adds and removes clones.
  void SetCount(int count);
  int GetCurSelectedIndex() const { return mCurSelectedIndex; }
  void SetCurSelectedIndex(int index) { SetIndex(index, true); }
  /// An index out of range is kept; then no item is on.
  void SetIndex(int index, bool bCall = true);
  /// Items beyond the labels keep their text.
  void SetLabelList(const std::vector<std::string>& labels);

  virtual void OnUpdateItem(int, const Weak<StageNode>&) {}
  virtual void OnAddItem(int, const Weak<StageNode>&) {}
  virtual void OnRemoveItem(int, const Weak<StageNode>&) {}
  virtual void OnClearItem() {}
  virtual void UpdateView();
  virtual void OnItemClick(int index);
  virtual void OnChangedHandle(int index) { onValueChanged(index); }
  virtual void PreviewInEditor() {}

 protected:
  void Awake() override;
  void OnDestroy() override { Teardown_(); }
  /// The destroy step, which a subclass that has its own calls too.
  void Teardown_();

 private:
  void AddEvent();
  void RemoveEvent();
  OstrelToggle* ToggleAt(int index) const;

  int mCount = 0;
  int mCurSelectedIndex = 0;
};

/// Hands the group's hooks on to the functions of a Lua table.
class LuaportToggleGroup final : public OstrelToggleGroup {
  OSTREL_CLASS(LuaportToggleGroup, OstrelToggleGroup, "")

 public:
  // Each is called with the bound table first.
  using LuaAddItem =
      Callback<void(const Ref<LuaTable>&, int index, const Weak<StageNode>& node, int createType)>;
  using LuaRemoveItem = Callback<void(const Ref<LuaTable>&, int index)>;
  using LuaToggleValueChanged = Callback<void(const Ref<LuaTable>&, int index)>;
  using LuaToggleCleanItem = Callback<void(const Ref<LuaTable>&)>;
  using LuaToggleUpdateItem =
      Callback<void(const Ref<LuaTable>&, int index, const Weak<StageNode>& node)>;

  /// Takes "OnAddItem", "OnRemoveItem", "OnValueChanged", "OnCleanItem" and "OnUpdateItem" from
  /// the table; without a table, lets go of all.
  virtual void BindLuaTable(const Ref<LuaTable>& table);

  void OnUpdateItem(int index, const Weak<StageNode>& node) override;
  void OnAddItem(int index, const Weak<StageNode>& node) override;
  void OnRemoveItem(int index, const Weak<StageNode>& node) override;
  void OnClearItem() override;
  void OnChangedHandle(int index) override;

 protected:
  void OnDestroy() override;

 private:
  Ref<LuaTable> mLuaOstrelToggleGroup;
  LuaAddItem mLuaAddItem;
  LuaRemoveItem mLuaRemoveItem;
  LuaToggleValueChanged mLuaToggleValueChanged;
  LuaToggleCleanItem mLuaCleanItem;
  LuaToggleUpdateItem mLuaUpdateItem;
};

/// A duplicator as a component of its own.
class OstrelDuplicatorElement final : public UIBehaviour {
  OSTREL_CLASS(OstrelDuplicatorElement, UIBehaviour, "")

 public:
  /// Clone when created.
  bool m_AutoClone = false;
  bool m_HideNormal = false;
  bool m_SaveTransform = false;
  Ref<OstrelDuplicator> m_Duplicator = New<OstrelDuplicator>();

  Weak<StageNode> GetTemplate() const { return m_Duplicator ? m_Duplicator->template_ : nullptr; }
  Weak<StageNode> GetContainer() const { return m_Duplicator ? m_Duplicator->container : nullptr; }
  int GetCount() const { return m_Duplicator ? m_Duplicator->GetCount() : 0; }
  /// Clones when the count changes.
  void SetCount(int count);
  std::vector<Weak<StageNode>> GetItemList() const;
  void UpdateView();
  virtual void PreviewInEditor() {}

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace ostrel::ui
