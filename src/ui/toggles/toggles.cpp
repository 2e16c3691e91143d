/*
 * Runs toggles, rows of cloned nodes and the groups that keep one index selected over them. A
 * duplicator adds or destroys clones until they match its count and reports them through
 * callbacks. A group binds these callbacks to its own hooks, takes over the clicks of its toggles
 * and tells its listeners when the selection changes; the Lua group hands the hooks on to script
 * functions. The click handlers capture an index, so a group takes them off before a new count
 * changes the clones and adds them again afterwards.
 */
#include "ui/toggles/toggles.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/canvas/graphic.h"
#include "engine/scene/console.h"
#include "engine/scene/stage_node.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// Far more than a screen can show; a count from a script may be any int.
constexpr int kMostClones = 1 << 16;

// A count of 65536 passes and 65537 throws. Negative counts pass too, as GetCount reads them as 0.
void CheckCloneCount(int count) {
  if (count > kMostClones) {
    Throw(ErrorKind::Argument,
          fmt::format("a count of {} is more than the {} clones of a duplicator", count,
                      kMostClones));
  }
}

}  // namespace

// OstrelToggle

void OstrelToggle::Awake() {
  OstrelButton::Awake();
  // Instant, so a toggle that starts on shows its mark without a fade.
  ShowSelectedGraphic(true);
}

void OstrelToggle::OnEnable() {
  OstrelButton::OnEnable();
  ShowSelectedGraphic(true);
}

void OstrelToggle::DoStateTransition(SelectionState state, bool instant) {
  // Keeps the real state before the look is replaced, so that SetIsOn can replay it: a toggle in
  // the Normal state is drawn Pressed while on and Normal again once off. Disabled takes
  // precedence over on.
  curSelectionState = state;
  if (state != SelectionState::Disabled && isOn) state = SelectionState::Pressed;
  OstrelButton::DoStateTransition(state, instant);
}

void OstrelToggle::ShowSelectedGraphic(bool instant) {
  if (graphic) graphic->CrossFadeAlpha(isOn ? 1.0f : 0.0f, instant ? 0 : fadeTime, true);
}

void OstrelToggle::OnClickInvoke() {
  OstrelButton::OnClickInvoke();
  // Handlers run before the flip and still read the old isOn. In a group this call already sets
  // the new selection, and the flip below is switched off.
  mOnToggleClick();
  if (clickChange_) SetIsOn(!isOn, true);
}

void OstrelToggle::SetIsOn(bool value, bool sendCallback) {
  if (value == isOn) return;
  isOn = value;
  // The look depends on isOn as well, so the remembered state is applied again although it has not
  // changed.
  DoStateTransition(curSelectionState, false);
  ShowSelectedGraphic(toggleTransition == Toggle::ToggleTransition::None);
  // Comes last, so handlers find the state, the look and the mark already set or fading.
  if (sendCallback) OnToggleInvoke();
}

// OstrelDuplicator

void OstrelDuplicator::Initialize(const Weak<StageNode>& newContainer,
                                  const Weak<StageNode>& newTemplate) {
  if (!container) container = newContainer;
  if (!template_ && newTemplate) template_ = newTemplate;
}

// With the name "Tab", index 2 gives "Tab_2".
std::string OstrelDuplicator::GetCloneName(int index) const {
  return fmt::format("{0}_{1}", templateName.empty() ? "Element" : templateName, index);
}

// Needs both a template and a container; AddClones checks them before each call.
Weak<StageNode> OstrelDuplicator::CloneOne(const std::string& name) const {
  const Weak<StageNode> node = Instantiate(*template_, container->GetTransform());
  if (!name.empty()) node->SetName(name);
  return node;
}

void OstrelDuplicator::AddClones() {
  if (!template_ || !container) return;
  // A callback may change the count or the clones; each turn looks again.
  for (auto index = static_cast<int>(cloneObjects.size()); index < GetCount();
       index = static_cast<int>(cloneObjects.size())) {
    // The callback of the turn before may have taken away either one, or raised the count past the
    // limit.
    if (!template_ || !container) return;
    CheckCloneCount(GetCount());
    const Weak<StageNode> node = CloneOne(GetCloneName(index));
    // The owners switch their template off, so a clone is switched on explicitly.
    node->SetActive(true);
    // Stored before the callback, which then finds the new clone in the list.
    cloneObjects.push_back(node);
    // Runs through a copy, so a callback that replaces or resets the member does not destroy the
    // function being run. The other callbacks are called the same way.
    if (auto call = onDuplicatorCloneItem) call(index, node);
  }
}

// With a count of 3 and 5 clones, the nodes at 3 and 4 are reported under these indices and
// destroyed.
void OstrelDuplicator::ClearRedundancy() {
  const auto keep = static_cast<size_t>(GetCount());
  if (cloneObjects.size() <= keep) return;
  // Copied out because a remove callback may change cloneObjects, which would invalidate a walk
  // over it.
  const std::vector<Weak<StageNode>> surplus(cloneObjects.begin() + static_cast<ptrdiff_t>(keep),
                                             cloneObjects.end());
  for (size_t i = 0; i < surplus.size(); ++i) {
    if (auto call = onDuplicatorRemoveItem) call(static_cast<int>(keep + i), surplus[i]);
    // The callback may have destroyed the node itself.
    if (surplus[i]) StageObject::Destroy(surplus[i]);
  }
  // Removes by node rather than by position, since the callbacks may have moved the entries. Until
  // here the surplus nodes are still in the list.
  std::erase_if(cloneObjects, [&](const Weak<StageNode>& node) {
    return std::ranges::find(surplus, node) != surplus.end();
  });
}

void OstrelDuplicator::Clone() {
  if (!template_ || !container) return;
  // Stops a count that is too large before the first clone is made; AddClones repeats the check
  // because callbacks can change the count.
  CheckCloneCount(GetCount());
  AddClones();
  ClearRedundancy();
}

void OstrelDuplicator::ClearAll() {
  // The kit's list-mode groups keep a duplicator without a container: clearing it only tells.
  if (container) {
    // The list is rebuilt from the container's children, so nodes that were not cloned here go as
    // well. The reported index counts the children without the template.
    cloneObjects.clear();
    const auto children = container->GetTransform()->ChildNodes();
    // A copy with strong references: the callbacks may change the child list or let go of nodes
    // while the loop runs.
    const std::vector<Ref<StageNode>> all(children.begin(), children.end());
    for (const Ref<StageNode>& child : all) {
      if (child == template_) continue;
      const int index = static_cast<int>(cloneObjects.size());
      // Added before the callback, so the list then holds the children reported so far, this one
      // included.
      cloneObjects.emplace_back(child);
      if (auto call = onDuplicatorRemoveItem) call(index, child);
    }
    // The list is emptied before the first node is destroyed, so code that runs meanwhile sees no
    // clones.
    for (const Weak<StageNode>& node : std::exchange(cloneObjects, {})) {
      if (node) StageObject::Destroy(node);
    }
  }
  if (auto call = onDuplicatorClearItem) call();
}

void OstrelDuplicator::Clear(bool force) {
  if (force) {
    ClearAll();
  } else {
    ClearRedundancy();
  }
}

void OstrelDuplicator::UpdateItems() {
  if (!onDuplicatorUpdateItem) return;
  // Walks a copy, since the callback may add or remove clones. The entries are not checked, so a
  // callback can be handed a node that is already gone.
  const std::vector<Weak<StageNode>> clones = cloneObjects;
  for (size_t i = 0; i < clones.size(); ++i) {
    if (auto call = onDuplicatorUpdateItem) call(static_cast<int>(i), clones[i]);
  }
}

// OstrelToggleGroup

const std::vector<Weak<StageNode>>& OstrelToggleGroup::GetToggleList() const {
  // This is a reference to the live list, so a caller that sets off other code while walking it
  // should take a copy, as UpdateView does. Clone mode without a duplicator uses the fixed items.
  return type == ListType::Clone && duplicator ? duplicator->cloneObjects : toggleList;
}

// Gives null for an index out of range, a node that is gone and an item without a toggle, so
// callers need just one check.
OstrelToggle* OstrelToggleGroup::ToggleAt(int index) const {
  const std::vector<Weak<StageNode>>& items = GetToggleList();
  if (index < 0 || index >= static_cast<int>(items.size()) || !items[index]) return nullptr;
  return items[index]->GetComponent<OstrelToggle>().Get();
}

void OstrelToggleGroup::Awake() {
  // Hidden before cloning, so the template does not show beside its clones.
  if (duplicator->template_ && type == ListType::Clone) duplicator->template_->SetActive(false);
  // Bound before Clone, or the first clones would be added without OnAddItem. A call through the
  // member pointer is virtual, so it reaches the override of a subclass.
  duplicator->onDuplicatorCloneItem = Bind(this, &Self::OnAddItem);
  duplicator->onDuplicatorRemoveItem = Bind(this, &Self::OnRemoveItem);
  duplicator->onDuplicatorClearItem = Bind(this, &Self::OnClearItem);
  duplicator->onDuplicatorUpdateItem = Bind(this, &Self::OnUpdateItem);
  if (type == ListType::Clone) {
    // Remembered so that SetCount with this same count does nothing.
    mCount = duplicator->GetCount();
    duplicator->Clone();
  }
  // Both walk the finished list, so they have to follow the cloning.
  UpdateView();
  AddEvent();
}

void OstrelToggleGroup::AddEvent() {
  for (int i = 0; i < GetCount(); ++i) {
    OstrelToggle* toggle = ToggleAt(i);
    if (!toggle) continue;
    // With its own flip left on, a toggle that is already selected would go off when clicked,
    // because OnItemClick ignores the current index.
    toggle->SetClickChange(false);
    // A fixed toggle can outlive the group, so its handler holds the group weakly.
    const Weak<OstrelToggleGroup> self = this;
    toggle->mOnToggleClick.Add([self, i] {
      if (self) self->OnItemClick(i);
    });
  }
}

// Clears the whole handler list of each toggle, not just the group's entry. A click handler added
// from elsewhere has to be added again after SetCount.
void OstrelToggleGroup::RemoveEvent() {
  for (int i = 0; i < GetCount(); ++i) {
    if (OstrelToggle* toggle = ToggleAt(i)) toggle->mOnToggleClick.Clear();
  }
}

void OstrelToggleGroup::OnItemClick(int index) {
  if (index != mCurSelectedIndex) SetIndex(index, true);
}

void OstrelToggleGroup::SetIndex(int index, bool bCall) {
  if (index == mCurSelectedIndex) return;
  // Stored before the view and the event, so listeners read the new index, and one that sets the
  // same index again ends at the check above.
  mCurSelectedIndex = index;
  UpdateView();
  if (bCall) OnChangedHandle(index);
}

void OstrelToggleGroup::UpdateView() {
  const std::vector<Weak<StageNode>> items = GetToggleList();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (!items[i]) continue;
    if (const Weak<OstrelToggle> toggle = items[i]->GetComponent<OstrelToggle>()) {
      // Changes the toggles without raising their own onValueChanged; the group reports the
      // selection once through OnChangedHandle.
      toggle->SetIsOn(i == mCurSelectedIndex, false);
    } else {
      // An item without a toggle is logged and passed over, and the others are still updated.
      Console::LogError("未找到组件:" + TypeOf<OstrelToggle>().FullName());
    }
  }
}

void OstrelToggleGroup::SetCount(int count) {
  // Compares with the count asked for last, not with the number of clones at hand.
  if (type != ListType::Clone || count == mCount) return;
  mCount = count;
  // Runs while the old clones are still there, and raises the change event only if another index
  // was selected.
  SetIndex(0, true);
  // Clones that stay would otherwise keep their old handler and get a second one from AddEvent.
  RemoveEvent();
  duplicator->SetCount(count);
  // Comes before Clone, so it reaches the old clones only: going from 2 to 5, the update hook runs
  // for 0 and 1 and the add hook for 2 to 4.
  duplicator->UpdateItems();
  duplicator->Clone();
  UpdateView();
  AddEvent();
}

void OstrelToggleGroup::SetLabelList(const std::vector<std::string>& labels) {
  for (int i = 0; i < GetCount() && i < static_cast<int>(labels.size()); ++i) {
    // An item without a toggle has no label to set.
    if (OstrelToggle* toggle = ToggleAt(i)) toggle->SetText(labels[i]);
  }
}

void OstrelToggleGroup::Teardown_() {
  // Has to come first, because in clone mode the handlers are found through the clone list, which
  // Destroy empties when there is a container.
  RemoveEvent();
  duplicator->Destroy();
}

// LuaportToggleGroup

void LuaportToggleGroup::BindLuaTable(const Ref<LuaTable>& table) {
  mLuaOstrelToggleGroup = table;
  // Takes the callback type from the member it fills, so each function is fetched with its own
  // signature. Without a table each hook becomes empty, and binding again replaces all five.
  const auto function = [&]<class Hook>(Hook& hook, std::string_view name) {
    hook = table ? table->Get<Hook>(std::string(name)) : Hook{};
  };
  function(mLuaAddItem, "OnAddItem");
  function(mLuaRemoveItem, "OnRemoveItem");
  function(mLuaToggleValueChanged, "OnValueChanged");
  function(mLuaCleanItem, "OnCleanItem");
  function(mLuaUpdateItem, "OnUpdateItem");
}

void LuaportToggleGroup::OnUpdateItem(int index, const Weak<StageNode>& node) {
  OstrelToggleGroup::OnUpdateItem(index, node);
  // The base hook runs first, then the Lua function. The copy lets that function bind another
  // table while it runs.
  if (auto call = mLuaUpdateItem) call(mLuaOstrelToggleGroup, index, node);
}

void LuaportToggleGroup::OnAddItem(int index, const Weak<StageNode>& node) {
  OstrelToggleGroup::OnAddItem(index, node);
  // The create type is always 0 here.
  if (auto call = mLuaAddItem) call(mLuaOstrelToggleGroup, index, node, 0);
}

void LuaportToggleGroup::OnRemoveItem(int index, const Weak<StageNode>& node) {
  OstrelToggleGroup::OnRemoveItem(index, node);
  // The script gets the index alone, without the node.
  if (auto call = mLuaRemoveItem) call(mLuaOstrelToggleGroup, index);
}

void LuaportToggleGroup::OnClearItem() {
  OstrelToggleGroup::OnClearItem();
  if (auto call = mLuaCleanItem) call(mLuaOstrelToggleGroup);
}

void LuaportToggleGroup::OnChangedHandle(int index) {
  // Listeners of onValueChanged hear of the change before the script does.
  OstrelToggleGroup::OnChangedHandle(index);
  if (auto call = mLuaToggleValueChanged) call(mLuaOstrelToggleGroup, index);
}

void LuaportToggleGroup::OnDestroy() {
  // The teardown still raises the remove and clean hooks, so the Lua functions may be let go only
  // after it. This override replaces the base's OnDestroy and therefore calls the step itself.
  Teardown_();
  mLuaAddItem = nullptr;
  mLuaRemoveItem = nullptr;
}

// OstrelDuplicatorElement

void OstrelDuplicatorElement::Awake() {
  if (!m_Duplicator) return;
  // The template is hidden even when nothing is cloned yet.
  if (m_Duplicator->template_) m_Duplicator->template_->SetActive(false);
  if (m_AutoClone) m_Duplicator->Clone();
}

void OstrelDuplicatorElement::OnDestroy() {
  if (m_Duplicator) m_Duplicator->Destroy();
}

void OstrelDuplicatorElement::SetCount(int count) {
  if (!m_Duplicator || count == m_Duplicator->GetCount()) return;
  // Checked before the count is stored, so a count that is too large throws and leaves the old one
  // in place.
  CheckCloneCount(count);
  m_Duplicator->SetCount(count);
  m_Duplicator->Clone();
}

// Returns a copy, so changing the result leaves the duplicator's list alone.
std::vector<Weak<StageNode>> OstrelDuplicatorElement::GetItemList() const {
  return m_Duplicator ? m_Duplicator->cloneObjects : std::vector<Weak<StageNode>>{};
}

void OstrelDuplicatorElement::UpdateView() {
  // Brings the clones in line after the count was set on the duplicator itself, which does not
  // clone.
  if (m_Duplicator) m_Duplicator->Clone();
}

// Descriptions

void OstrelToggle::Describe(TypeBuilder<OstrelToggle>& type) {
  using SetBoth = void (Self::*)(bool, bool);
  using SetOne = void (Self::*)(bool);
  // Writing the field "isOn" stores the state alone; the property "IsOn" goes through SetIsOn and
  // also updates the look and the mark and raises the event.
  type.StaticProperty("fadeTime", [] { return fadeTime; })
      .Field("isOn", &Self::isOn)
      .Field("toggleTransition", &Self::toggleTransition)
      .Field("graphic", &Self::graphic)
      .Field("onValueChanged", &Self::onValueChanged)
      .Field("mOnToggleClick", &Self::mOnToggleClick)
      .Property("IsOn", &Self::GetIsOn, static_cast<SetOne>(&Self::SetIsOn))
      .Property(
          "Graphic", [](const Self& self) { return self.graphic; },
          [](Self& self, const Weak<Graphic>& mark) { self.graphic = mark; })
      .Field("OnToggleClick", &Self::mOnToggleClick)
      .Transient()
      .Property("ClickChange", &Self::GetClickChange, &Self::SetClickChange)
      .Method("SetIsOn", static_cast<SetOne>(&Self::SetIsOn))
      .Method("SetIsOn", static_cast<SetBoth>(&Self::SetIsOn))
      .Method("ShowSelectedGraphic", &Self::ShowSelectedGraphic);
}

void OstrelDuplicator::Describe(TypeBuilder<OstrelDuplicator>& type) {
  // Setting "Count" only stores the number; the clones follow with the next Clone.
  type.Constructor<>()
      .Field("cloneObjects", &Self::cloneObjects)
      .Field("m_UseTemplate", &Self::m_UseTemplate)
      .Field("templateName", &Self::templateName)
      .Field("template", &Self::template_)
      .Field("container", &Self::container)
      .Field("m_Count", &Self::m_Count)
      .Field("onDuplicatorCloneItem", &Self::onDuplicatorCloneItem)
      .Field("onDuplicatorRemoveItem", &Self::onDuplicatorRemoveItem)
      .Field("onDuplicatorClearItem", &Self::onDuplicatorClearItem)
      .Field("onDuplicatorUpdateItem", &Self::onDuplicatorUpdateItem)
      .Property("CloneObjects", [](const Self& self) { return self.cloneObjects; })
      .Property("UseTemplate", &Self::GetUseTemplate)
      .Property(
          "Template", [](const Self& self) { return self.template_; },
          [](Self& self, const Weak<StageNode>& node) { self.template_ = node; })
      .Property(
          "Container", [](const Self& self) { return self.container; },
          [](Self& self, const Weak<StageNode>& node) { self.container = node; })
      .Property("Count", &Self::GetCount, &Self::SetCount)
      .Method("Initialize", &Self::Initialize)
      .Method("Clone", &Self::Clone)
      .Method("Clear", &Self::Clear)
      .Method("Destroy", &Self::Destroy)
      .Method("UpdateItems", &Self::UpdateItems)
      .Method("GetCloneName", &Self::GetCloneName);
}

void OstrelToggleGroup::Describe(TypeBuilder<OstrelToggleGroup>& type) {
  // The default of true belongs to SetIndex, so a script that leaves out bCall raises the change
  // event.
  type.Field("onValueChanged", &Self::onValueChanged)
      .Field("type", &Self::type)
      .Field("duplicator", &Self::duplicator)
      .Field("toggleList", &Self::toggleList)
      .Property("ToggleList", &Self::GetToggleList)
      .Property("Count", &Self::GetCount, &Self::SetCount)
      .Property("CurSelectedIndex", &Self::GetCurSelectedIndex, &Self::SetCurSelectedIndex)
      .Method("SetIndex", &Self::SetIndex)
      .Defaults(true)
      .Method("SetLabelList", &Self::SetLabelList)
      .Method("UpdateView", &Self::UpdateView)
      .Method("OnItemClick", &Self::OnItemClick)
      .Method("PreviewInEditor", &Self::PreviewInEditor);
}

void LuaportToggleGroup::Describe(TypeBuilder<LuaportToggleGroup>& type) {
  type.Method("BindLuaTable", &Self::BindLuaTable);
}

void OstrelDuplicatorElement::Describe(TypeBuilder<OstrelDuplicatorElement>& type) {
  // Setting "Count" here clones at once, unlike the property of the same name on the duplicator.
  type.Field("m_AutoClone", &Self::m_AutoClone)
      .Field("m_HideNormal", &Self::m_HideNormal)
      .Field("m_SaveTransform", &Self::m_SaveTransform)
      .Field("m_Duplicator", &Self::m_Duplicator)
      .Property(
          "AutoClone", [](const Self& self) { return self.m_AutoClone; },
          [](Self& self, bool clone) { self.m_AutoClone = clone; })
      .Property("Duplicator", [](const Self& self) { return self.m_Duplicator; })
      .Property("Template", &Self::GetTemplate)
      .Property("Container", &Self::GetContainer)
      .Property("Count", &Self::GetCount, &Self::SetCount)
      .Property("ItemList", &Self::GetItemList)
      .Method("UpdateView", &Self::UpdateView)
      .Method("PreviewInEditor", &Self::PreviewInEditor);
}

}  // namespace ostrel::ui
