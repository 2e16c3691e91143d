#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"

namespace ostrel::engine {
class Button;
class TextGraphic;
class Toggle;
}  // namespace ostrel::engine

namespace ostrel::devtools {

class NodeDebuger;

/// One row of the hierarchy viewer: active toggle, fold button, name button.
class NodeDebugItem final : public Behaviour {
  OSTREL_CLASS(NodeDebugItem, Behaviour, "")

 public:
  Weak<RectTransform> indentTrans;
  Weak<TextGraphic> foldText;
  Weak<Toggle> enableToggle;
  Weak<TextGraphic> text;
  Weak<Button> foldButton;
  Weak<Button> nameButton;
  Weak<Transform> target;
  bool expand = false;
  Weak<NodeDebuger> debuger;
  bool ignoreActiveChanged = false;

  void BindData(const Weak<Transform>& node, int indent);
  bool GetExpand() const { return expand; }
  void CheckFoldText();

 protected:
  void OnEnable() override;

 private:
  friend class NodeDebuger;
  void OnToggle(bool isOn);
  void OnFold();
  void OnName();

  bool isHooked_ = false;
  /// Where it was placed last, so that a row moves whenever its number changes.
  int rowNumber_ = -1;
};

/// A plain viewer of the hierarchy: a tab per loaded scene and a row per visible node, redrawn
/// every frame while open and reused by node.
class NodeDebuger final : public Behaviour {
  OSTREL_CLASS(NodeDebuger, Behaviour, "")

 public:
  Weak<StageNode> root;
  Weak<StageNode> itemTemplate;
  Weak<RectTransform> contentSizeTransfrom;
  Weak<StageNode> tabItemTemplate;
  Weak<Button> openBtn;
  Weak<Button> closeBtn;
  Weak<StageNode> componentTemplate;
  Weak<Transform> contentRoot;
  float itemHeight = 0;
  std::unordered_map<int, Weak<NodeDebugItem>> currentNodeDebugItemMap;
  std::unordered_map<int, Weak<NodeDebugItem>> lastNodeDebugItemMap;
  bool forceRefreshPos = false;
  std::vector<Weak<StageNode>> sceneTabs;
  Weak<Scene> currentScene;
  bool isShowing = false;
  std::vector<Weak<StageNode>> coponentList;

  void Open();
  void Close();
  /// Lists the node's components; none only clears the list.
  void SelectNode(const Weak<Transform>& node);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void DrawSceneTabs();
  void Draw();
  void DrawNode(const Weak<Transform>& node, int indent);
  void Place(NodeDebugItem& item);
  bool IsOwnRow(const Transform& node) const;

  bool isHooked_ = false;
  int rowCount_ = 0;
  std::unordered_set<int> drawnThisPass_;
};

}  // namespace ostrel::devtools
