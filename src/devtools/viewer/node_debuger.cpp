/*
 * Shows the live node tree of a loaded scene as a foldable list, with a second list for the
 * components of a chosen node. While the viewer is open, each frame walks the tree depth first,
 * reusing rows by node instance ID, making missing ones and destroying those whose nodes were not
 * met. Two maps carry rows from one pass to the next, so a row keeps its fold state as long as its
 * node is drawn. Rows act back on the viewer through a weak link, and Close discards rows, tabs
 * and component entries together.
 */
#include "devtools/viewer/node_debuger.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/canvas/widgets/toggle.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

constexpr float kIndent = 20;
constexpr float kGap = 3;

void SetActive(const Weak<StageNode>& node, bool active) {
  if (node) node->SetActive(active);
}

// For a component handle this switches the node that carries it, not the component alone.
template <class C>
void SetActive(const Weak<C>& component, bool active) {
  if (component) component->GetNode()->SetActive(active);
}

void SetLabel(const StageNode& node, const std::string& label) {
  const Weak<Transform> child = node.GetTransform()->Find("Label");
  if (!child) return;
  if (const auto text = child->GetNode()->GetComponent<TextGraphic>()) text->SetText(label);
}

void DestroyAll(std::vector<Weak<StageNode>>& nodes) {
  for (const Weak<StageNode>& node : nodes) {
    // A node that has already gone leaves an empty handle, which is skipped.
    if (node) StageObject::Destroy(node);
  }
  nodes.clear();
}

template <class Map>
void DestroyRows(Map& rows) {
  for (const auto& [id, row] : rows) {
    if (row) StageObject::Destroy(row->GetNode());
  }
  rows.clear();
}

}  // namespace

// ---- a row ----

void NodeDebugItem::OnEnable() {
  // A row can be enabled many times. Without this flag its listeners would pile up, and two fold
  // listeners would cancel each other out on one click.
  if (isHooked_) return;
  isHooked_ = true;
  if (enableToggle) enableToggle->onValueChanged.Add(Bind(this, &NodeDebugItem::OnToggle));
  if (foldButton) foldButton->onClick.Add(Bind(this, &NodeDebugItem::OnFold));
  if (nameButton) nameButton->onClick.Add(Bind(this, &NodeDebugItem::OnName));
}

// Fills the row from a node, which must not be empty; DrawNode checks that before calling.
void NodeDebugItem::BindData(const Weak<Transform>& node, int indent) {
  GetNode()->SetName(node->GetNode()->GetName());
  target = node;
  if (text) text->SetText(node->GetNode()->GetName());
  // The target is already set, so a change raised by SetIsOn would reach OnToggle and act on the
  // inspected node. The flag holds that back while the row copies the node's state.
  ignoreActiveChanged = true;
  if (enableToggle) enableToggle->SetIsOn(node->GetNode()->GetActiveSelf());
  ignoreActiveChanged = false;
  if (indentTrans) {
    // Depth 3 puts the contents at x = 60; the y from the template is kept.
    indentTrans->SetAnchoredPosition(
        {static_cast<float>(indent) * kIndent, indentTrans->GetAnchoredPosition().y});
  }
  CheckFoldText();
}

void NodeDebugItem::CheckFoldText() {
  if (!foldText) return;
  const bool hasChildren = target && target->GetChildCount() > 0;
  // No mark means no children, "|" an expanded row and "-" a folded one.
  foldText->SetText(!hasChildren ? "" : expand ? "|" : "-");
}

void NodeDebugItem::OnToggle(bool isOn) {
  // The node may have gone since the row was drawn.
  if (!ignoreActiveChanged && target) target->GetNode()->SetActive(isOn);
}

void NodeDebugItem::OnFold() {
  expand = !expand;
  // The next pass then places all rows afresh, since those below move when child rows appear or
  // vanish.
  if (const auto viewer = debuger) viewer->forceRefreshPos = true;
  CheckFoldText();
}

void NodeDebugItem::OnName() {
  if (const auto viewer = debuger) viewer->SelectNode(target);
}

// ---- the viewer ----

void NodeDebuger::OnEnable() {
  if (!isHooked_) {
    isHooked_ = true;
    if (itemTemplate) {
      // Copies of the template are put under its own parent, and its height sets the row spacing.
      contentRoot = itemTemplate->GetTransform()->GetParent();
      if (const auto rect = itemTemplate->GetRectTransform()) itemHeight = rect->GetRect().height;
    }
    if (openBtn) openBtn->onClick.Add(Bind(this, &NodeDebuger::Open));
    if (closeBtn) closeBtn->onClick.Add(Bind(this, &NodeDebuger::Close));
  }
  // Runs on each enable, so the viewer starts closed with its templates hidden.
  SetActive(itemTemplate, false);
  SetActive(root, false);
  SetActive(tabItemTemplate, false);
  SetActive(componentTemplate, false);
  SetActive(openBtn, true);
}

void NodeDebuger::OnDisable() { Close(); }

// Expects a closed viewer: DrawSceneTabs appends to sceneTabs, which Close empties.
void NodeDebuger::Open() {
  SetActive(openBtn, false);
  SetActive(root, true);
  isShowing = true;
  DrawSceneTabs();
}

void NodeDebuger::DrawSceneTabs() {
  const std::vector<Weak<Scene>> scenes = Scene::Loaded();
  const Weak<Transform> bar =
      tabItemTemplate ? tabItemTemplate->GetTransform()->GetParent() : nullptr;
  // With a single scene there is nothing to choose, so the bar is hidden and the active scene is
  // shown.
  if (scenes.size() <= 1 || !tabItemTemplate) {
    currentScene = Scene::GetActive();
    if (bar) bar->GetNode()->SetActive(false);
    return;
  }
  if (bar) bar->GetNode()->SetActive(true);
  tabItemTemplate->SetActive(false);
  for (const Weak<Scene>& scene : scenes) {
    const Weak<StageNode> tab = Instantiate(*tabItemTemplate, bar);
    sceneTabs.push_back(tab);
    tab->SetActive(true);
    SetLabel(*tab, scene->GetName());
    if (const auto toggle = tab->GetComponent<Toggle>()) {
      // The weak handle lets a toggle that outlives the viewer do nothing.
      const Weak<NodeDebuger> self = this;
      toggle->onValueChanged.Add([self, scene](bool isOn) {
        if (isOn && self) self->currentScene = scene;
      });
    }
  }
  // Set at once: a first toggle that is on already raises no change.
  currentScene = scenes.front();
  if (const auto toggle = sceneTabs.front()->GetComponent<Toggle>()) toggle->SetIsOn(true);
}

void NodeDebuger::Update() {
  if (isShowing) Draw();
}

void NodeDebuger::Draw() {
  // The scene handle is weak, so this also covers a scene that was unloaded while shown.
  if (!currentScene) return;
  std::vector<Weak<Transform>> roots;
  for (const Ref<StageNode>& node : currentScene->Roots()) roots.push_back(node->GetTransform());
  if (const auto canvas = StageNode::Find("MainCanvas")) {
    const Weak<Transform> canvasTransform = canvas->GetTransform();
    // The canvas is added when the scene's roots do not include it, and is not listed twice when
    // they do.
    if (std::find(roots.begin(), roots.end(), canvasTransform) == roots.end()) {
      roots.push_back(canvasTransform);
    }
  }
  rowCount_ = 0;
  drawnThisPass_.clear();
  for (const Weak<Transform>& node : roots) DrawNode(node, 0);
  forceRefreshPos = false;
  // DrawNode moved the rows still in use to the current map, so the rest belong to nodes that are
  // gone or below a folded parent. If the last pass had nodes 1, 2 and 3 and this one met 1 and 3,
  // row 2 is destroyed here. The swap then makes 1 and 3 the starting point of the next pass.
  DestroyRows(lastNodeDebugItemMap);
  std::swap(currentNodeDebugItemMap, lastNodeDebugItemMap);
  currentNodeDebugItemMap.clear();
  if (contentSizeTransfrom) {
    // Five rows of height 30 with the gap of 3 give a content height of 165.
    contentSizeTransfrom->SetSizeDelta({contentSizeTransfrom->GetSizeDelta().x,
                                        (itemHeight + kGap) * static_cast<float>(rowCount_)});
  }
}

// Keeps the list from listing itself. Otherwise each new row would be a node that needs a row of
// its own, and the list would grow with every pass.
bool NodeDebuger::IsOwnRow(const Transform& node) const {
  return contentRoot && (&node == contentRoot.Get() || node.IsChildOf(*contentRoot));
}

void NodeDebuger::DrawNode(const Weak<Transform>& node, int indent) {
  if (!node || IsOwnRow(*node)) return;
  const int id = node->GetNode()->GetInstanceID();
  // A node met twice in one pass, such as a canvas below an expanded parent, gets one row.
  if (!drawnThisPass_.insert(id).second) return;
  Weak<NodeDebugItem> row;
  if (const auto last = lastNodeDebugItemMap.find(id); last != lastNodeDebugItemMap.end()) {
    row = last->second;
    lastNodeDebugItemMap.erase(last);
  }
  // The stored handle may be empty if the row was destroyed elsewhere; then a new row is made.
  if (row) {
    currentNodeDebugItemMap[id] = row;
  } else {
    if (!itemTemplate || !contentRoot) return;
    const Weak<StageNode> made = Instantiate(*itemTemplate, contentRoot);
    made->SetActive(true);
    row = made->GetComponent<NodeDebugItem>();
    // A template without the row component yields nothing usable, so the copy is removed and the
    // node is skipped along with its children.
    if (!row) return StageObject::Destroy(made);
    row->debuger = this;
    // Binding happens when the row is made; a reused row goes straight to placement.
    row->BindData(node, indent);
    currentNodeDebugItemMap[id] = row;
  }
  if (forceRefreshPos || row->rowNumber_ != rowCount_) Place(*row);
  // Counted before the children, so they follow their parent: an expanded root with two leaf
  // children takes rows 0, 1 and 2.
  ++rowCount_;
  if (!row->expand) return;
  // The recursion works on a copy that holds references, so changes to the child list meanwhile
  // cannot disturb the loop.
  const std::vector<Ref<StageNode>> children(node->ChildNodes().begin(), node->ChildNodes().end());
  for (const Ref<StageNode>& child : children) DrawNode(child->GetTransform(), indent + 1);
}

void NodeDebuger::Place(NodeDebugItem& item) {
  item.rowNumber_ = rowCount_;
  if (const auto rect = item.GetNode()->GetRectTransform()) {
    // Rows hang downward: with height 30, row 4 sits at y = -132.
    rect->SetAnchoredPosition({0, -(itemHeight + kGap) * static_cast<float>(rowCount_)});
  }
}

void NodeDebuger::SelectNode(const Weak<Transform>& node) {
  // The old entries go first, so passing an empty node just clears the list, as Close does.
  DestroyAll(coponentList);
  if (!node || !componentTemplate) return;
  const Weak<Transform> list = componentTemplate->GetTransform()->GetParent();
  for (const Weak<Component>& component : node->GetNode()->GetComponents<Component>()) {
    const Weak<StageNode> row = Instantiate(*componentTemplate, list);
    row->SetActive(true);
    SetLabel(*row, component->GetType().Name());
    if (const auto toggle = row->GetComponentInChildren<Toggle>()) {
      if (const Weak<Behaviour> behaviour = Cast<Behaviour>(component)) {
        // Set before the listener is added, so showing the state does not write it back.
        toggle->SetIsOn(behaviour->GetEnabled());
        toggle->onValueChanged.Add([behaviour](bool isOn) {
          if (behaviour) behaviour->SetEnabled(isOn);
        });
      } else {
        // A component that is not a Behaviour has no enabled state here, so its toggle is locked.
        toggle->SetInteractable(false);
      }
    }
    coponentList.push_back(row);
  }
}

// Also runs from OnDisable, possibly without an Open before it; the helpers accept empty handles
// and lists.
void NodeDebuger::Close() {
  SetActive(root, false);
  SetActive(openBtn, true);
  DestroyAll(sceneTabs);
  DestroyRows(lastNodeDebugItemMap);
  DestroyRows(currentNodeDebugItemMap);
  SelectNode(nullptr);
  isShowing = false;
}

void NodeDebugItem::Describe(TypeBuilder<NodeDebugItem>& type) {
  type.Field("indentTrans", &Self::indentTrans)
      .Field("foldText", &Self::foldText)
      .Field("enableToggle", &Self::enableToggle)
      .Field("text", &Self::text)
      .Field("foldButton", &Self::foldButton)
      .Field("nameButton", &Self::nameButton)
      .Field("target", &Self::target)
      .Field("expand", &Self::expand)
      .Field("debuger", &Self::debuger)
      .Field("ignoreActiveChanged", &Self::ignoreActiveChanged)
      .Property("Expand", &Self::GetExpand)
      .Method("BindData", &Self::BindData)
      .Method("CheckFoldText", &Self::CheckFoldText);
}

// The strings are the names reflection exposes, odd spellings included, so renaming a C++ member
// does not change them.
void NodeDebuger::Describe(TypeBuilder<NodeDebuger>& type) {
  type.Field("root", &Self::root)
      .Field("itemTemplate", &Self::itemTemplate)
      .Field("contentSizeTransfrom", &Self::contentSizeTransfrom)
      .Field("tabItemTemplate", &Self::tabItemTemplate)
      .Field("openBtn", &Self::openBtn)
      .Field("closeBtn", &Self::closeBtn)
      .Field("componentTemplate", &Self::componentTemplate)
      .Field("contentRoot", &Self::contentRoot)
      .Field("itemHeight", &Self::itemHeight)
      .Field("forceRefreshPos", &Self::forceRefreshPos)
      .Field("sceneTabs", &Self::sceneTabs)
      .Field("currentScene", &Self::currentScene)
      .Field("isShowing", &Self::isShowing)
      .Field("coponentList", &Self::coponentList)
      .Method("Open", &Self::Open)
      .Method("Close", &Self::Close)
      .Method("SelectNode", &Self::SelectNode);
}

}  // namespace ostrel::devtools
