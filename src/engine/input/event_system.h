#pragma once

#include <vector>

#include "engine/input/event_data.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class InputModule;

/// Lets the pointer hit the graphics of the canvas on its node. A nested canvas needs its own.
class GraphicRaycaster final : public UIBehaviour {
  OSTREL_CLASS(GraphicRaycaster, UIBehaviour, "Stagehost")

 public:
  /// None for an overlay.
  Weak<Camera> GetEventCamera() const;
  /// Appends the hits, topmost first.
  void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& hits) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

/// Turns input into events, through the input module on its node, and keeps the selection.
class EventSystem final : public UIBehaviour {
  OSTREL_CLASS(EventSystem, UIBehaviour, "Stagehost")

 public:
  /// The one enabled last. A game that has none gets a hidden one that outlives scene loads.
  static Weak<EventSystem> GetCurrent();
  /// Clears the selection if it is this node.
  static void Deselect(const StageNode& node);

  /// How many pixels a pressed pointer moves before that is a drag.
  int pixelDragThreshold = 10;
  bool sendNavigationEvents = true;

  /// The last enabled one on its node; a plain one is added when the node has none at all.
  Weak<InputModule> GetCurrentInputModule();
  bool IsFocused() const;

  const Weak<StageNode>& GetCurrentSelected() const { return selected_; }
  /// Sends deselect and select. A call from inside one of those is ignored.
  void SetSelected(const Weak<StageNode>& node, const Ref<BaseEventData>& cause = nullptr);

  /// Every node hit, once, topmost first.
  std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  /// The same into a list that the caller keeps, which is emptied first.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) const;
  /// Whether the mouse, or the first finger, is on a UI element.
  bool IsPointerOverNode() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Input;
  static void ProcessFrame();

  Weak<StageNode> selected_;
  bool isSelecting_ = false;
};

}  // namespace ostrel::engine
