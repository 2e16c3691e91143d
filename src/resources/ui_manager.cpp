/*
 * Carries panel requests from Lua through loading, showing, hiding and closing. A show reuses a
 * kept hidden node or starts a load, and both ways end in OnLoadCompleted, which carries out the
 * last action asked for in the meantime. Shown panels are found by panel name, but hidden nodes by
 * asset name, so a node can come back under another panel name. UiProxy passes its static calls on
 * to the one manager, which needs Init for its root and Start before it accepts requests.
 */
#include "resources/ui_manager.h"

#include "core/log/log.h"
#include "engine/canvas/canvas.h"
#include "host/lua_manager.h"
#include "reflect/type_builder.h"
#include "resources/resource_loader.h"

namespace ostrel::resources {
namespace {

using LuaLoadComplete = Callback<void(const Weak<StageNode>& obj, const std::string& name)>;

// Passes a null node on as a null transform, so the AddChild that takes transforms can do the
// checking for both overloads.
Weak<Transform> TransformOf(const Weak<StageNode>& node) {
  return node ? node->GetTransform() : nullptr;
}

/// Removes the entry and gives its value, or nothing.
template <class V>
std::optional<V> Take(TextMap<V>& table, const std::string& key) {
  auto entry = table.extract(key);
  return entry ? std::optional<V>(std::move(entry.mapped())) : std::nullopt;
}

}  // namespace

void UiManager::Init(const Weak<StageNode>& uiRoot) {
  // A null root does not use up the one initialization; a later call with a live root still
  // counts.
  if (!uiRoot || isInitialized_) return;
  uiRoot_ = uiRoot;
  isInitialized_ = true;
}

Weak<Transform> UiManager::GetUiRootTransform() const { return TransformOf(uiRoot_); }

Weak<Canvas> UiManager::GetUiRootCanvas() const {
  return uiRoot_ ? uiRoot_->GetComponent<Canvas>() : nullptr;
}

void UiManager::Show(const std::string& uiName, const std::string& assetName,
                     const std::string& assetPath, const Weak<Transform>& parent, int) {
  // A null answer means either no entry or an entry whose node is gone. The second kind is why the
  // entry is erased next.
  if (!isActive_ || GetObjectByName(uiName)) return;
  // A panel whose node was destroyed behind its back, as a restart does, is shown anew.
  SHOWED_LIST.erase(uiName);
  // The action is recorded before the loading check, so a new Show can overturn a pending Hide
  // without a second load. Show, Hide, Show during one load gives one node, which ends up shown.
  if (!AddWait(uiName, Action::Show) || !LOADING_LIST.insert(uiName).second) return;

  // Taking the node out of the table keeps a second panel with the same asset from getting it too.
  const Weak<StageNode> hidden = Take(ASSET_HIDE_LIST, assetName).value_or(nullptr);
  if (hidden && !hidden->IsDoomed()) {
    hidden->SetActive(true);
    return OnLoadCompleted(hidden, uiName, assetName);
  }
  // The callback holds a strong reference to the manager and copies of both names, since it may
  // run after this call has returned.
  const auto onLoaded = [self = Ref(this), uiName, assetName](const Weak<StageNode>& node,
                                                              const std::string&) {
    self->OnLoadCompleted(node, uiName, assetName);
  };
  // Path and name are joined without a separator, so "ui/" and "Shop" give "ui/Shop", while "ui"
  // would give "uiShop".
  ResourceLoader::LoadBlueprint(parent ? parent : GetUiRootTransform(), assetPath + assetName,
                                onLoaded, false);
}

void UiManager::Hide(const std::string& uiName) {
  if (!isActive_) return;
  if (IsShowed(uiName)) return OnHide(uiName);
  // Only a panel that is still on its way can remember the request; for an unknown name nothing is
  // stored.
  if (IsWaiting(uiName)) AddWait(uiName, Action::Hide);
}

void UiManager::Close(const std::string& uiName) {
  if (!isActive_) return;
  if (IsShowed(uiName)) return OnClose(uiName);
  if (IsWaiting(uiName)) AddWait(uiName, Action::Close);
}

bool UiManager::Waits(const std::string& uiName, Action action) const {
  const auto found = pending_.find(uiName);
  return found != pending_.end() && found->second == action;
}

bool UiManager::AddWait(const std::string& uiName, Action action) {
  if (Waits(uiName, action)) return false;
  // Each panel has one slot, so a later action replaces the earlier one instead of queueing behind
  // it.
  pending_[uiName] = action;
  return true;
}

void UiManager::OnLoadCompleted(const Weak<StageNode>& obj, const std::string& uiName,
                                const std::string& assetName) {
  // Both marks are cleared before the action runs, so Lua code called from OnShow can ask for this
  // panel again without finding a load in progress.
  LOADING_LIST.erase(uiName);
  const std::optional<Action> action = Take(pending_, uiName);
  if (action == Action::Close) StageObject::Destroy(obj);
  if (action == Action::Hide) KeepHidden(obj, assetName);
  if (action == Action::Show) OnShow(obj, uiName, assetName);
}

void UiManager::OnShow(const Weak<StageNode>& obj, const std::string& uiName,
                       const std::string& assetName) {
  // Looked up each time: the entry script defines it after Init, and again after each restart.
  const LuaLoadComplete luaLoadComplete =
      isLuaForgotten_ ? nullptr
                      : host::LuaManager::GetInPath<LuaLoadComplete>("UIProxy.LoadCompleted");
  if (!luaLoadComplete) return Log::Warning("[UIManager.OnShow] luaLoadComplete is null!");
  if (!obj) return;
  // The panel is recorded before Lua is told, so the Lua function can already find, hide or close
  // it by name.
  SHOWED_LIST[uiName] = {assetName, obj};
  luaLoadComplete(obj, uiName);
}

void UiManager::OnHide(const std::string& uiName) {
  // Taking the value relies on the IsShowed check in Hide; without an entry it would throw.
  // OnClose depends on Close in the same way.
  const Panel panel = Take(SHOWED_LIST, uiName).value();
  KeepHidden(panel.node, panel.assetName);
}

void UiManager::OnClose(const std::string& uiName) {
  StageObject::Destroy(Take(SHOWED_LIST, uiName).value().node);
}

// If two panels show the same asset and both are hidden, the node hidden later stays in the table
// and the earlier one is destroyed.
void UiManager::KeepHidden(const Weak<StageNode>& node, const std::string& assetName) {
  if (!node) return;
  node->SetActive(false);
  // One node for each asset is kept.
  StageObject::Destroy(std::exchange(ASSET_HIDE_LIST[assetName], node));
}

Weak<StageNode> UiManager::GetObjectByName(const std::string& uiName) const {
  // An entry can outlive its node, so null here does not prove that IsShowed is false.
  const auto found = SHOWED_LIST.find(uiName);
  return found == SHOWED_LIST.end() ? nullptr : found->second.node;
}

bool UiManager::AddToRoot(const Weak<StageNode>& obj) {
  return isActive_ && AddChild(uiRoot_, obj);
}

bool UiManager::AddChild(const Weak<Transform>& parent, const Weak<Transform>& child) {
  if (!parent || !child) return false;
  child->SetParent(parent);
  return true;
}

bool UiManager::AddChild(const Weak<StageNode>& parent, const Weak<StageNode>& child) {
  return AddChild(TransformOf(parent), TransformOf(child));
}

void UiManager::Describe(TypeBuilder<UiManager>&) {}

void UiProxy::Init(const Weak<StageNode>& uiRoot) { UiManager::Instance().Init(uiRoot); }
void UiProxy::Start() { UiManager::Instance().Start(); }

void UiProxy::Show(const std::string& uiName, const std::string& assetName,
                   const std::string& assetPath, const Weak<Transform>& parent, int type) {
  UiManager::Instance().Show(uiName, assetName, assetPath, parent, type);
}

void UiProxy::Hide(const std::string& uiName) { UiManager::Instance().Hide(uiName); }
void UiProxy::Close(const std::string& uiName) { UiManager::Instance().Close(uiName); }
bool UiProxy::AddToRoot(const Weak<StageNode>& obj) { return UiManager::Instance().AddToRoot(obj); }

bool UiProxy::AddChild(const Weak<StageNode>& parent, const Weak<StageNode>& child) {
  return UiManager::AddChild(parent, child);
}

Weak<StageNode> UiProxy::GetUiRoot() { return UiManager::Instance().GetUiRoot(); }

void UiProxy::Describe(TypeBuilder<UiProxy>& type) {
  type.StaticMethod("Init", &Init)
      .StaticMethod("Start", &Start)
      .StaticMethod("Show", &Show)
      .StaticMethod("Hide", &Hide)
      .StaticMethod("Close", &Close)
      .StaticMethod("AddToRoot", &AddToRoot)
      .StaticMethod("AddChild", &AddChild)
      .StaticProperty("UiRoot", &GetUiRoot);
}

}  // namespace ostrel::resources
