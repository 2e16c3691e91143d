/*
 * Runs a debugging panel that opens from a draggable button. Awake picks a layout, the first Open
 * makes a tab for each suitable registered panel class, and SwitchTab destroys the old tab's
 * content and loads the new one's. Loading answers through a callback, at once or later, and
 * switchCount_, isShowingDetails and the current tab decide together whether the result is shown
 * or destroyed. Closing destroys the content but remembers the tab for the next Open.
 */
#include "devtools/debugger/runtime_debuger.h"

#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/device/screen.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"
#include "resources/resource_ref.h"

namespace ostrel::devtools {
namespace {

using resources::ResourceManager;

void SetActive(const Weak<StageNode>& node, bool active) {
  if (node) node->SetActive(active);
}

void SetActive(const Weak<RuntimeDebugerElements>& layout, bool active) {
  if (layout) layout->GetNode()->SetActive(active);
}

// A missing path gives an empty handle, which SetActive and SetCaption pass over, so a template
// may lack some of these parts.
Weak<StageNode> Child(const StageNode& node, std::string_view path) {
  const Weak<Transform> found = node.GetTransform()->Find(path);
  return found ? found->GetNode() : nullptr;
}

void SetCaption(const StageNode& tab, std::string_view path, const std::string& text) {
  if (const auto label = Child(tab, path)) {
    if (const auto graphic = label->GetComponent<TextGraphic>()) graphic->SetText(text);
  }
}

}  // namespace

// ---- a tab ----

RuntimeDebuger::TabItem::TabItem(const Weak<StageNode>& tab, Ref<DebuggerPanel> panel,
                                 const Weak<RuntimeDebuger>& shell)
    : debuggerPanel(std::move(panel)), runtimeDebuger(shell) {
  SelectRoot = Child(*tab, "Select");
  NormalRoot = Child(*tab, "Normal");
  const std::string name = debuggerPanel->GetTabName();
  SetCaption(*tab, "Select/Text", name);
  SetCaption(*tab, "Normal/Text", name);
  SetSelect(false);
  if (const auto button = tab->GetComponent<Button>()) {
    button->onClick.Add(Bind(this, &TabItem::OnClicked));
  }
}

void RuntimeDebuger::TabItem::SetSelect(bool selected) {
  SetActive(SelectRoot, selected);
  SetActive(NormalRoot, !selected);
}

void RuntimeDebuger::TabItem::OnClicked() {
  if (const auto shell = runtimeDebuger) shell->SwitchTab(this);
}

void RuntimeDebuger::EntryButtonDrag::OnDrag(PointerEventData& event) {
  const auto rect = GetNode()->GetRectTransform();
  // Adding the movement, not setting the pointer's position, keeps the button from jumping to the
  // pointer when it is grabbed off centre.
  if (rect) rect->SetAnchoredPosition(rect->GetAnchoredPosition() + event.delta);
}

void RuntimeDebuger::EntryButtonDrag::OnPointerClick(PointerEventData& event) {
  // The release that ends a drag can arrive as a click too; without this test, moving the button
  // would open the panel.
  if (event.dragging) return;
  if (const auto shell = debuger) shell->Open();
}

// ---- the shell ----

void RuntimeDebuger::Awake() {
  GetNode()->KeepAcrossScenes();
  SetActive(entryButton, true);
  if (entryButton) entryButton->GetOrAddComponent<EntryButtonDrag>()->debuger = this;
  // Read once, so a later rotation does not change the layout. 1920 by 1080 is landscape; a square
  // screen counts as portrait.
  const bool isLandscape = Screen::GetWidth() > Screen::GetHeight();
  // False in landscape when there is no horizontal layout, so that the content paths match the
  // vertical layout used instead.
  isHorizontal = isLandscape && horizontalLayoutElements;
  currentLayoutElements = isHorizontal ? horizontalLayoutElements : verticalLayoutElements;
  SetActive(horizontalLayoutElements, false);
  SetActive(verticalLayoutElements, false);
}

void RuntimeDebuger::Open() {
  // Has to be set before any tab is selected: built-in content answers at once, and WhenLoaded
  // refuses it while the panel counts as closed.
  isShowingDetails = true;
  SetActive(entryButton, false);
  SetActive(currentLayoutElements, true);
  SetActive(maskBg, true);
  if (isDetailsInitialized) {
    // Closing destroyed the content but left the tab as the current one, so switching straight to
    // it would return at the equality test. Going through none makes SwitchTab load it again.
    const Ref<TabItem> remembered = currentSelectedTabItem;
    SwitchTab(nullptr);
    SwitchTab(remembered);
    return;
  }
  // Set before the tabs are made, so that a panel calling Open from its Initailize does not build
  // a second list.
  isDetailsInitialized = true;
  RefreshTabList();
  if (currentLayoutElements && currentLayoutElements->CloseButton) {
    const auto& close = currentLayoutElements->CloseButton;
    close->onClick.Clear();
    close->onClick.Add(Bind(this, &RuntimeDebuger::OnCloseDetailsPanel));
  }
}

std::vector<const Type*> RuntimeDebuger::PanelTypes() {
  std::vector<const Type*> types;
  const Type& panel = TypeOf<DebuggerPanel>();
  for (const Type* type : RegisteredTypes()) {
    // The base class itself is excluded by address, and types that cannot be created are skipped,
    // since RefreshTabList creates each type found here.
    if (type->Kind() == TypeKind::Class && !type->IsAbstract() && type->CanCreate() &&
        type != &panel && type->DerivesFrom(panel)) {
      types.push_back(type);
    }
  }
  return types;
}

void RuntimeDebuger::RefreshTabList() {
  const auto layout = currentLayoutElements;
  if (!layout || !layout->TabTemplate) return;
  for (const Type* type : PanelTypes()) {
    const Ref<DebuggerPanel> panel = Cast<DebuggerPanel>(type->Create());
    // Comes before the caption is asked for, so a panel may still settle its name here.
    panel->Initailize();
    const Weak<StageNode> tab = Instantiate(*layout->TabTemplate, layout->TabRoot);
    // Named after its caption, so that it can be found by its path.
    tab->SetName(panel->GetTabName());
    // The template is inactive, and so is a fresh copy of it.
    tab->SetActive(true);
    tabLists.push_back(New<TabItem>(tab, panel, this));
  }
  if (!tabLists.empty()) SwitchTab(tabLists.front());
}

void RuntimeDebuger::SwitchTab(const Ref<TabItem>& target) {
  if (target == currentSelectedTabItem) return;
  // Makes earlier loads stale even when the tab is the same. Going from A to B and back to A gives
  // the loads 1, 2 and 3; comparing tabs alone would accept both 1 and 3 and show A's content
  // twice.
  ++switchCount_;
  if (const Ref<TabItem> current = currentSelectedTabItem) {
    current->SetSelect(false);
    const Ref<DebuggerPanel> panel = current->debuggerPanel;
    // Empty when the load has not answered or the panel was closed. OnDeactive is then skipped,
    // since no content was shown.
    if (const Weak<StageNode> content = panel->Target) {
      panel->OnDeactive();
      content->SetActive(false);
      panel->Target = nullptr;
      DestroyNode(content);
    }
  }
  // Set before loading, because an immediate answer is already checked against it.
  currentSelectedTabItem = target;
  if (!target) return;
  target->SetSelect(true);
  const Ref<DebuggerPanel> panel = target->debuggerPanel;
  if (!panel->Target) {
    const std::string path = GetSpecifiedDirectionBlueprintPath(panel->GetBlueprintPath());
    LoadContentBlueprint(path, WhenLoaded(target, false));
  } else {
    ShowContent(target, panel->Target);
  }
}

RuntimeDebuger::ContentLoaded RuntimeDebuger::WhenLoaded(const Ref<TabItem>& tab, bool isFallback) {
  const Weak<RuntimeDebuger> self = this;
  const int serial = switchCount_;
  return [self, tab, isFallback, serial](const Weak<StageNode>& node) {
    // The shell may be gone by the time of the answer, so self is tested before anything is read
    // through it.
    const bool isWanted = self && self->switchCount_ == serial && self->isShowingDetails &&
                          self->currentSelectedTabItem == tab;
    // An unwanted copy has no panel that would remove it later, so it is destroyed here.
    if (!isWanted) return DestroyNode(node);
    if (node) return self->ShowContent(tab, node);
    if (isFallback) return;
    // The second and last try uses the path without the orientation: after "Vertical/GuideConsole"
    // comes "GuideConsole". isFallback ends the chain there.
    self->LoadContentBlueprint(tab->debuggerPanel->GetBlueprintPath(), self->WhenLoaded(tab, true));
  };
}

void RuntimeDebuger::ShowContent(const Ref<TabItem>& tab, const Weak<StageNode>& node) {
  const Ref<DebuggerPanel> panel = tab->debuggerPanel;
  // Target comes first, as a panel's OnActive may work on it; the downloader's does.
  panel->Target = node;
  node->SetActive(true);
  panel->OnActive();
}

void RuntimeDebuger::DestroyNode(const Weak<StageNode>& node) {
  if (node) StageObject::Destroy(node);
}

std::string RuntimeDebuger::GetSpecifiedDirectionBlueprintPath(const std::string& path) const {
  // Either separator is accepted, and a path without one just gets the orientation in front. In
  // landscape "a\b\c" is cut before "c" and becomes "a\b/Horizontal/c", then "a/b/Horizontal/c".
  const size_t cut = path.find_last_of("/\\");
  const std::string way = isHorizontal ? "Horizontal" : "Vertical";
  std::string result = cut == std::string::npos
                           ? way + "/" + path
                           : path.substr(0, cut) + "/" + way + "/" + path.substr(cut + 1);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

void RuntimeDebuger::LoadContentBlueprint(const std::string& path, const ContentLoaded& callback) {
  const Weak<Transform> contentRoot =
      currentLayoutElements ? currentLayoutElements->ContentRoot : nullptr;
  if (const auto builtIn = Resources::Load<StageNode>(path)) {
    return callback(Instantiate(*builtIn, contentRoot));
  }
  ResourceManager& manager = ResourceManager::Instance();
  // An unknown path is answered with none at once, which lets WhenLoaded move on to its fallback.
  if (!manager.HasAsset(path)) return callback(nullptr);
  const Weak<RuntimeDebuger> self = this;
  manager.LoadObject(
      path,
      [self, callback](const Ref<StageObject>& asset, const std::string& bundlePath) {
        const Ref<StageNode> blueprint = Cast<StageNode>(asset);
        // A miss gets no answer.
        if (!blueprint) return;
        // The layout is looked up again, since the shell may have gone during the load. The copy
        // then gets no parent, and the callback from WhenLoaded destroys it.
        const auto layout = self ? self->currentLayoutElements : nullptr;
        const Weak<StageNode> node =
            Instantiate(*blueprint, layout ? layout->ContentRoot : nullptr);
        // The instance holds the reference, so that each copy takes its own.
        ResourceManager::Instance().AddRefFile<resources::ObjectRef>(*node, bundlePath,
                                                                     blueprint->GetName());
        callback(node);
      },
      false);
}

void RuntimeDebuger::OnCloseDetailsPanel() {
  isShowingDetails = false;
  // SwitchTab runs the panel's OnDeactive and destroys its content, but also forgets the tab.
  // Writing the field back directly restores the memory without starting a load.
  const Ref<TabItem> remembered = currentSelectedTabItem;
  SwitchTab(nullptr);
  currentSelectedTabItem = remembered;
  // Loads still on their way carry a smaller number, so they are refused even if the panel is open
  // again on the same tab.
  ++switchCount_;
  SetActive(entryButton, true);
  SetActive(currentLayoutElements, false);
  SetActive(maskBg, false);
}

void RuntimeDebuger::OnDestroy() {
  // Gives the open tab its OnDeactive before Release. When closed, the remembered tab has no
  // content left to take down.
  if (isShowingDetails) SwitchTab(nullptr);
  for (const Ref<TabItem>& tab : tabLists) tab->debuggerPanel->Release();
}

void RuntimeDebugerElements::Describe(TypeBuilder<RuntimeDebugerElements>& type) {
  type.Field("TabRoot", &Self::TabRoot)
      .Field("TabTemplate", &Self::TabTemplate)
      .Field("ContentRoot", &Self::ContentRoot)
      .Field("CloseButton", &Self::CloseButton);
}

void RuntimeDebuger::TabItem::Describe(TypeBuilder<TabItem>& type) {
  type.Field("SelectRoot", &Self::SelectRoot)
      .Field("NormalRoot", &Self::NormalRoot)
      .Field("debuggerPanel", &Self::debuggerPanel)
      .Field("runtimeDebuger", &Self::runtimeDebuger)
      .Method("SetSelect", &Self::SetSelect)
      .Method("OnClicked", &Self::OnClicked);
}

void RuntimeDebuger::EntryButtonDrag::Describe(TypeBuilder<EntryButtonDrag>& type) {
  type.Field("debuger", &Self::debuger);
}

void RuntimeDebuger::Describe(TypeBuilder<RuntimeDebuger>& type) {
  // The state is open to scripts as plain fields. Writing currentSelectedTabItem directly neither
  // loads nor destroys content; SwitchTab does both.
  type.Field("isDetailsInitialized", &Self::isDetailsInitialized)
      .Field("isHorizontal", &Self::isHorizontal)
      .Field("isShowingDetails", &Self::isShowingDetails)
      .Field("currentLayoutElements", &Self::currentLayoutElements)
      .Field("maskBg", &Self::maskBg)
      .Field("entryButton", &Self::entryButton)
      .Field("horizontalLayoutElements", &Self::horizontalLayoutElements)
      .Field("verticalLayoutElements", &Self::verticalLayoutElements)
      .Field("tabLists", &Self::tabLists)
      .Field("currentSelectedTabItem", &Self::currentSelectedTabItem)
      .Method("Open", &Self::Open)
      .Method("SwitchTab", &Self::SwitchTab)
      .Method("RefreshTabList", &Self::RefreshTabList)
      .Method("OnCloseDetailsPanel", &Self::OnCloseDetailsPanel)
      .Method("GetSpecifiedDirectionBlueprintPath", &Self::GetSpecifiedDirectionBlueprintPath);
}

}  // namespace ostrel::devtools
