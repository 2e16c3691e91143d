#pragma once

#include <string>
#include <unordered_set>

#include "base/ordered_map.h"
#include "core/singletons/singleton.h"
#include "engine/scene/transform.h"

namespace ostrel::engine {
class Canvas;
}

namespace ostrel::resources {

/// Shows, hides and closes Lua's panels by name. A hidden panel's node is kept for the next show of
/// the same asset. A panel that is still loading remembers the last thing that was asked of it.
/// Each show is reported to the Lua function "UIProxy.LoadCompleted".
class UiManager final : public DataSingleton<UiManager> {
  OSTREL_CLASS(UiManager, DataSingleton<UiManager>, "OstrelLua")

 public:
  void Init() override {}
  void ResetData() override {}
  /// From here on Lua hears of no show.
  void Destroy() override { isLuaForgotten_ = true; }

  /// Only the first call with a root counts.
  void Init(const Weak<StageNode>& uiRoot);
  /// Until this, Show, Hide, Close and AddToRoot do nothing.
  void Start() { isActive_ = true; }

  bool GetIsActive() const { return isActive_; }
  bool GetIsInitialized() const { return isInitialized_; }
  const Weak<StageNode>& GetUiRoot() const { return uiRoot_; }
  Weak<Transform> GetUiRootTransform() const;
  Weak<Canvas> GetUiRootCanvas() const;

  /// Loads `assetPath` + `assetName` under `parent`, or else under the root. `type` is not used.
  void Show(const std::string& uiName, const std::string& assetName, const std::string& assetPath,
            const Weak<Transform>& parent, int type);
  void Hide(const std::string& uiName);
  void Close(const std::string& uiName);

  bool AddToRoot(const Weak<StageNode>& obj);
  /// The child keeps its place in the world.
  static bool AddChild(const Weak<Transform>& parent, const Weak<Transform>& child);
  static bool AddChild(const Weak<StageNode>& parent, const Weak<StageNode>& child);

  /// The node of a shown panel.
  Weak<StageNode> GetObjectByName(const std::string& uiName) const;
  bool IsShowed(const std::string& uiName) const { return SHOWED_LIST.contains(uiName); }
  bool IsLoading(const std::string& uiName) const { return LOADING_LIST.contains(uiName); }
  bool IsWaitShow(const std::string& uiName) const { return Waits(uiName, Action::Show); }
  bool IsWaitHide(const std::string& uiName) const { return Waits(uiName, Action::Hide); }
  bool IsWaitClose(const std::string& uiName) const { return Waits(uiName, Action::Close); }
  bool IsWaiting(const std::string& uiName) const { return pending_.contains(uiName); }

 private:
  enum class Action { Show, Hide, Close };
  struct Panel {
    std::string assetName;
    Weak<StageNode> node;
  };

  bool Waits(const std::string& uiName, Action action) const;
  /// False when that action is pending already.
  bool AddWait(const std::string& uiName, Action action);
  void OnLoadCompleted(const Weak<StageNode>& obj, const std::string& uiName,
                       const std::string& assetName);
  void OnShow(const Weak<StageNode>& obj, const std::string& uiName, const std::string& assetName);
  void OnHide(const std::string& uiName);
  void OnClose(const std::string& uiName);
  void KeepHidden(const Weak<StageNode>& node, const std::string& assetName);

  bool isActive_ = false;
  bool isInitialized_ = false;
  bool isLuaForgotten_ = false;
  Weak<StageNode> uiRoot_;

  /// With its own node for each panel, so that two can show the same asset.
  TextMap<Panel> SHOWED_LIST;
  TextMap<Weak<StageNode>> ASSET_HIDE_LIST;
  std::unordered_set<std::string> LOADING_LIST;
  TextMap<Action> pending_;
};

/// Lua's way to the panel manager.
class UiProxy {
  OSTREL_STATIC_CLASS(UiProxy, "OstrelLua")

 public:
  static void Init(const Weak<StageNode>& uiRoot);
  static void Start();
  static void Show(const std::string& uiName, const std::string& assetName,
                   const std::string& assetPath, const Weak<Transform>& parent, int type);
  static void Hide(const std::string& uiName);
  static void Close(const std::string& uiName);
  static bool AddToRoot(const Weak<StageNode>& obj);
  static bool AddChild(const Weak<StageNode>& parent, const Weak<StageNode>& child);
  static Weak<StageNode> GetUiRoot();
};

}  // namespace ostrel::resources
