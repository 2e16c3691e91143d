/*
 * Drives the in-game scene browser, a tree of entries beside a view of the selected one. The panel
 * finds the browser under its target, hands it the root entry and activates it; Active then binds
 * the root's callbacks to the tree and the browser. From there changes in the model rebuild the
 * list, and a selection fills the component view. The view's toggle goes the other way, through
 * the browser to the selected entry. The root has to be set before Active, which otherwise only
 * logs a warning.
 */
#include "devtools/browser/runtime_debug_stagehost.h"

#include "devtools/editor/content_utils.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/canvas/widgets/toggle.h"
#include "engine/scene/console.h"
#include "reflect/member.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

using Entry = RuntimeDebugStagehostNodeData;

const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGrey{0.5f, 0.5f, 0.5f, 1};

template <class C>
void Show(const Weak<C>& component, bool shown) {
  if (component) component->GetNode()->SetActive(shown);
}

// The value is read before anything is appended, so a getter that throws leaves no half-written
// line behind.
void AppendMember(std::string& info, const Property& member, const Value& owner) {
  Value value;
  try {
    value = member.Get(owner);
  } catch (const Error&) {
    // A member that cannot be read is left out.
    return;
  }
  info += "<color=#003FFF>" + member.name + "</color>:";
  // Both an absent value and an object value that holds no object are written as null.
  const bool isNone =
      value.IsNone() || (value.GetKind() == Value::Kind::Object && !value.GetObject());
  info += isNone ? std::string("null") : value.ToText();
  info += "\n";
}

// Indexed properties are left out because AppendMember reads with the owner alone and has no index
// to pass.
bool IsDumped(const Property& member) {
  return member.isPublic && !member.isStatic && member.indexes.empty() && member.CanRead();
}

}  // namespace

// ---- the tree view ----

void RuntimeDebugStagehostTreeView::Init() {
  // Active calls this each time the browser is shown, but the list view is to be set up only once.
  if (isInit) return;
  isInit = true;
  InitListView(0, false, Bind(this, &RuntimeDebugStagehostTreeView::RefreshItem), nullptr);
}

// The order matters: the model refreshes its children, is flattened into datas, and only then is
// the list told the new count, because RefreshItem looks rows up in datas by index.
void RuntimeDebugStagehostTreeView::RefreshList() {
  if (!treeViewData) return;
  treeViewData->RefreshChildNodes();
  datas = treeViewData->ToArray();
  const int count = static_cast<int>(datas.size());
  SetCountAndDataCount(count, count, false, false, true);
  // Rows already on screen are bound again as well, since their entries may have changed even when
  // the count has not.
  RefreshAllShownItem();
}

Weak<ui::LoopListViewItem> RuntimeDebugStagehostTreeView::RefreshItem(
    const Weak<ui::LoopListView>& list, int index) {
  // An index outside datas gives no row, which also covers a request that comes after Release has
  // emptied it.
  if (index < 0 || index >= std::ssize(datas) || !list) return nullptr;
  const Weak<ui::LoopListViewItem> item = list->NewListViewItem("Item");
  if (!item) return nullptr;
  if (const auto row = item->GetComponent<RuntimeDebugStagehostTreeViewItem>()) {
    row->Refresh(datas[index]);
  }
  return item;
}

void RuntimeDebugStagehostTreeView::Release() {
  if (treeViewData) treeViewData->Release();
  datas.clear();
}

// ---- a row ----

void RuntimeDebugStagehostTreeViewItem::Init() {
  // Runs once per row, though Refresh calls it at every binding. A second run would add the click
  // handlers again, and would take an already indented position as the original one, so the indent
  // would grow with each reuse.
  if (isInit) return;
  isInit = true;
  if (expandBtn)
    expandBtn->onClick.Add(Bind(this, &RuntimeDebugStagehostTreeViewItem::OnExpandClicked));
  if (itemBtn) itemBtn->onClick.Add(Bind(this, &RuntimeDebugStagehostTreeViewItem::OnItemClicked));
  if (content) contentOrgPos = content->GetAnchoredPosition();
}

void RuntimeDebugStagehostTreeViewItem::OnExpandClicked() {
  // The local reference keeps the entry alive through the call, even if a list refresh meanwhile
  // binds this row to another entry.
  if (const Ref<Entry> entry = data) entry->SetExpand();
}

void RuntimeDebugStagehostTreeViewItem::OnItemClicked() {
  if (const Ref<Entry> entry = data) entry->SetSelected();
}

void RuntimeDebugStagehostTreeViewItem::Refresh(const Ref<Entry>& entry) {
  // Has to come first, as it records the position from which the indent below is measured.
  Init();
  data = entry;
  if (name) name->SetText(entry->name);
  const bool hasChildren = entry->GetChildsCount() > 0;
  Show(expandBtn, hasChildren);
  if (hasChildren && expandBtnRect) {
    // The arrow is unrotated when expanded and turned by 90 degrees when collapsed.
    expandBtnRect->SetLocalEulerAngles({0, 0, entry->isExpand ? 0.0f : 90.0f});
  }
  // Called after data is set, because SetSelect reads the node's active flag through it.
  SetSelect(entry->isSelect);
  if (content) {
    // Measured from the original position, not the current one, so reused rows do not drift. With
    // an original x of 10, an offset of 20 and a depth of 3, x becomes 70.
    content->SetAnchoredPosition(
        {contentOrgPos.x + static_cast<float>(int64_t{offset} * entry->depth), contentOrgPos.y});
  }
}

// Selection decides the background, and caption and arrow contrast with it. An inactive node greys
// both marks, selected or not. Only the node's own flag counts, so an active child of an inactive
// parent is not greyed.
void RuntimeDebugStagehostTreeViewItem::SetSelect(bool selected) {
  Color mark = selected ? kWhite : kBlack;
  if (bg) bg->SetColor(selected ? kBlue : kWhite);
  if (data && data->obj && !data->obj->GetActiveSelf()) mark = kGrey;
  if (expandBtnText) expandBtnText->SetColor(mark);
  if (name) name->SetColor(mark);
}

// ---- the component view ----

void RuntimeDebugStagehostComponentView::OnEnable() {
  // Enabling can happen many times, as the view is hidden and shown through its node. Without the
  // flag each time would add the handlers again, and one click on the toggle would be reported
  // repeatedly.
  if (isHooked_) return;
  isHooked_ = true;
  if (activeToggle) {
    activeToggle->onValueChanged.Add(
        Bind(this, &RuntimeDebugStagehostComponentView::OnActiveToggleChangeInner));
  }
  if (closeBtn) closeBtn->onClick.Add(Bind(this, &RuntimeDebugStagehostComponentView::OnClose));
}

void RuntimeDebugStagehostComponentView::OnClose() { GetNode()->SetActive(false); }

void RuntimeDebugStagehostComponentView::OnActiveToggleChangeInner(bool value) {
  if (activeToggleTag) return;
  // Called through a copy, so the handler may replace OnActiveToggleChange while it runs.
  if (auto change = OnActiveToggleChange) change(value);
}

void RuntimeDebugStagehostComponentView::SetName_(const std::string& text) {
  if (nameText) nameText->SetText(text);
}

void RuntimeDebugStagehostComponentView::SetActiveCurrent(bool value) {
  // Without the flag, showing the state of a newly selected entry would count as a user's change
  // and be sent back to that entry. It covers only what the toggle reports before SetIsOn returns.
  activeToggleTag = true;
  if (activeToggle) activeToggle->SetIsOn(value);
  activeToggleTag = false;
}

void RuntimeDebugStagehostComponentView::SetContent(
    const std::optional<std::vector<Weak<Component>>>& components) {
  if (!content) return;
  // No list at all clears the text, just as an empty list does.
  if (!components) return content->SetText("");
  contentData.clear();
  // The added newline leaves a blank line after each component.
  for (const Weak<Component>& component : *components) contentData += GetInfo(component) + "\n";
  content->SetText(contentData);
}

std::string RuntimeDebugStagehostComponentView::GetInfo(const Weak<Component>& component) {
  tempInfo.clear();
  // A component that has been destroyed gives an empty text and not an error.
  if (!component) return tempInfo;
  const Type& type = component->GetType();
  tempInfo += "<color=#929292>[" + type.Name() + "]</color>\n";
  const Value owner = Value::OfObject(component.Get());
  const std::vector<const Property*> members = type.Properties();
  // Two passes over the same list put the properties ahead of the fields, each group in its listed
  // order. Only properties need a setter; a read-only field is still shown.
  for (const Property* member : members) {
    if (!member->IsField() && IsDumped(*member) && member->CanWrite()) {
      AppendMember(tempInfo, *member, owner);
    }
  }
  for (const Property* member : members) {
    if (member->IsField() && IsDumped(*member)) AppendMember(tempInfo, *member, owner);
  }
  return tempInfo;
}

void RuntimeDebugStagehostComponentView::SetContentDetail(const std::vector<Ref<Object>>& objects) {
  // The previous editor is cleared before the next is built under the same container, or the rows
  // of both would be there together.
  if (detail_) ContentUtils::Clear(*detail_);
  detail_ = ContentUtils::ShowObjects(objects, rootContent);
  // The container takes the editor's size, so that a scroll view around it reaches every row.
  if (const auto container = rootContent) {
    const Vector2 size = detail_->GetSize();
    container->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    container->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
  }
}

// ---- the browser ----

Ref<Entry> RuntimeDebugStagehost::CreateDefaultRootNodeData() {
  const Ref<Entry> root = New<Entry>();
  root->type = RuntimeDebugNodeType::Root;
  root->isRoot = true;
  root->name = "SceneRoot";
  root->nodeCreator = New<RDKRootCreateSceneNodeCreator>();
  return root;
}

void RuntimeDebugStagehost::Active() {
  // Nothing is bound or shown without a root, and isShow stays as it was.
  if (!rootData) return Console::LogWarning("没有根数据，请先设置根数据");
  const auto tree = treeView;
  if (tree) {
    // The callbacks are assigned, not added, so activating again replaces them instead of stacking
    // them. Changes of data, expansion and active state all end in the same full refresh.
    rootData->OnDataChange = Bind(tree.Get(), &RuntimeDebugStagehostTreeView::RefreshList);
    rootData->OnExpandStateChanged = rootData->OnDataChange;
    rootData->OnSetActiveState = rootData->OnDataChange;
  }
  rootData->OnSelect = Bind(this, &RuntimeDebugStagehost::OnSelect);
  if (tree) {
    // Init sets up the list view before it gets a count, and the data is set before RefreshList,
    // which returns at once without it.
    tree->Init();
    tree->SetTreeViewData(rootData);
    tree->GetNode()->SetActive(true);
    tree->RefreshList();
  }
  if (componentView) {
    componentView->OnActiveToggleChange = Bind(this, &RuntimeDebugStagehost::OnActiveToggleChange);
  }
  isShow = true;
}

// Only hides the two views. The root and its callbacks stay, so a later Active shows the same
// model.
void RuntimeDebugStagehost::Deactive() {
  Show(treeView, false);
  Show(componentView, false);
  isShow = false;
}

void RuntimeDebugStagehost::Release() {
  if (rootData) rootData->Release();
  rootData = nullptr;
}

void RuntimeDebugStagehost::OnSelect(const Ref<Entry>& entry) {
  const auto view = componentView;
  if (!view) return;
  // Selecting an entry also brings back a view that was closed with its button.
  view->GetNode()->SetActive(true);
  view->SetName_(entry->name);
  const bool hasNode = static_cast<bool>(entry->obj);
  // An entry without a node has no active flag, so its toggle is hidden.
  Show(view->activeToggle, hasNode);
  if (hasNode) view->SetActiveCurrent(entry->obj->GetActiveSelf());
  view->SetContent(entry->GetComponentInfo());
}

void RuntimeDebugStagehost::OnActiveToggleChange(bool value) {
  // The change goes to whatever is selected at this moment, and is dropped when nothing is.
  if (const Ref<Entry> selected = Entry::currentSelectData().Get()) selected->SetActive(value);
}

// ---- the tab ----

void RuntimeDebugStagehostPanel::OnActive() {
  // Looked up again at each activation, since the content may have been rebuilt, while the root is
  // created only when there is none.
  runtimeDebugStagehost =
      Target ? Target->GetComponentInChildren<RuntimeDebugStagehost>() : nullptr;
  const auto browser = runtimeDebugStagehost;
  if (!browser) return;
  if (!rootData) rootData = RuntimeDebugStagehost::CreateDefaultRootNodeData();
  browser->SetRootData(rootData);
  browser->Active();
}

void RuntimeDebugStagehostPanel::OnDeactive() {
  if (const auto browser = runtimeDebugStagehost) browser->Deactive();
}

void RuntimeDebugStagehostPanel::Release() {
  // After this the next OnActive starts with a new root, without the earlier expansion.
  if (rootData) rootData->Release();
  rootData = nullptr;
}

// The strings are the names reflection uses, so renaming a C++ member does not change them.
void RuntimeDebugStagehostTreeView::Describe(TypeBuilder<RuntimeDebugStagehostTreeView>& type) {
  type.Field("treeViewData", &Self::treeViewData)
      .Field("datas", &Self::datas)
      .Field("isInit", &Self::isInit)
      .Method("Init", &Self::Init)
      .Method("SetTreeViewData", &Self::SetTreeViewData)
      .Method("RefreshList", &Self::RefreshList)
      .Method("RefreshItem", &Self::RefreshItem)
      .Method("Release", &Self::Release);
}

void RuntimeDebugStagehostTreeViewItem::Describe(
    TypeBuilder<RuntimeDebugStagehostTreeViewItem>& type) {
  type.Field("data", &Self::data)
      .Field("expandBtn", &Self::expandBtn)
      .Field("name", &Self::name)
      .Field("expandBtnText", &Self::expandBtnText)
      .Field("expandBtnRect", &Self::expandBtnRect)
      .Field("itemBtn", &Self::itemBtn)
      .Field("bg", &Self::bg)
      .Field("content", &Self::content)
      .Field("offset", &Self::offset)
      .Field("isInit", &Self::isInit)
      .Field("contentOrgPos", &Self::contentOrgPos)
      .Method("Init", &Self::Init)
      .Method("Refresh", &Self::Refresh)
      .Method("SetSelect", &Self::SetSelect);
}

void RuntimeDebugStagehostComponentView::Describe(
    TypeBuilder<RuntimeDebugStagehostComponentView>& type) {
  type.Field("content", &Self::content)
      .Field("activeToggle", &Self::activeToggle)
      .Field("nameText", &Self::nameText)
      .Field("closeBtn", &Self::closeBtn)
      .Field("OnActiveToggleChange", &Self::OnActiveToggleChange)
      .Field("activeToggleTag", &Self::activeToggleTag)
      .Field("rootContent", &Self::rootContent)
      .Method("SetName", &Self::SetName_)
      .Method("SetActiveCurrent", &Self::SetActiveCurrent)
      .Method("GetInfo", &Self::GetInfo)
      .Method("SetContentDetail", &Self::SetContentDetail);
}

void RuntimeDebugStagehost::Describe(TypeBuilder<RuntimeDebugStagehost>& type) {
  type.Field("isShow", &Self::isShow)
      .Field("treeView", &Self::treeView)
      .Field("rootData", &Self::rootData)
      .Field("componentView", &Self::componentView)
      .Method("Active", &Self::Active)
      .Method("Deactive", &Self::Deactive)
      .Method("Release", &Self::Release)
      .Method("SetRootData", &Self::SetRootData)
      .StaticMethod("CreateDefaultRootNodeData", &Self::CreateDefaultRootNodeData)
      .Method("OnSelect", &Self::OnSelect)
      .Method("OnActiveToggleChange", &Self::OnActiveToggleChange);
}

// Of the types described here, only the panel registers a constructor, which lets reflection
// create it.
void RuntimeDebugStagehostPanel::Describe(TypeBuilder<RuntimeDebugStagehostPanel>& type) {
  type.Constructor<>()
      .Field("runtimeDebugStagehost", &Self::runtimeDebugStagehost)
      .Field("rootData", &Self::rootData);
}

}  // namespace ostrel::devtools
