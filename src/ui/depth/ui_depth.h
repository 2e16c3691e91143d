#pragma once

#include <vector>

#include "base/ordered_map.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Canvas;
class Renderer;
}  // namespace ostrel::engine

namespace ostrel::ui {

/// Stacks canvases and renderers. Its total depth, its own offset plus that of the nearest depth
/// node above it, becomes the sorting order of its node's canvas or of the renderers below it.
class UiDepth : public Behaviour {
  OSTREL_CLASS(UiDepth, Behaviour, "")

 public:
  /// Flags.
  enum class Mode { None = 0, Renderer = 2, DynamicRenderer = 4, Canvas = 8 };
  OSTREL_NESTED_ENUM(Mode, "UiDepth", None, Renderer, DynamicRenderer, Canvas)

  Mode ControllMode = Mode::None;

  /// A root's total depth is its own offset.
  bool GetIsRoot() const { return isRoot; }
  void SetIsRoot(bool root);
  int GetLocalDepth() const { return localDepth; }
  void SetLocalDepth(int depth);
  virtual int GetDepth() const;

  /// The linked parent. One that leads back to this node is an InvalidOperation error.
  virtual Weak<UiDepth> GetParent() const { return parent; }
  virtual void SetParent(const Weak<UiDepth>& newParent);

  void ForceRefresh();
  /// Links it to the depth node that is nearest above it now.
  void MarkParentMaybeChanged();
  virtual void OnDepthChanged();
  virtual void OnParentDepthChanged() { UiDepth::OnDepthChanged(); }
  virtual void UpdateRenders(int baseDepth);
  /// Collects the renderers once, in place of at every update.
  void CacheTargets();

 protected:
  void OnEnable() override { ForceRefresh(); }
  void OnDisable() override { Unregister(); }
  void OnTransformParentChanged() override { MarkParentMaybeChanged(); }
  void OnTransformChildrenChanged() override;

 private:
  bool Has(Mode mode) const { return static_cast<int>(ControllMode) & static_cast<int>(mode); }
  Weak<UiDepth> FindParent() const;
  bool LeadsToThis(Weak<UiDepth> node) const;
  void Register();
  void Unregister();
  void Collect(const Transform& under);

  OrderedMap<int, Weak<UiDepth>> children;
  Weak<UiDepth> parent;
  bool isRoot = false;
  int localDepth = 0;
  bool isCollected = false;
  Weak<Canvas> targetCanvas;
  std::vector<Weak<Renderer>> targetRenderers;
};

class CanvasUtils {
  OSTREL_STATIC_CLASS(CanvasUtils, "")

 public:
  /// Through the depth node of the canvas, when it has one.
  static void SetDepth(Canvas& canvas, int depth);
};

/// Copies a value that an animation writes into the offset of a depth node, in every frame.
class Animator_CtrlNewDepth final : public Behaviour {
  OSTREL_CLASS(Animator_CtrlNewDepth, Behaviour, "")

 public:
  Weak<UiDepth> mUIDepthNew;
  int localDepth = 0;
  bool sync = false;

  /// Links the depth node of its own node, and starts from that node's offset.
  void Reset();

 protected:
  void Update() override;
};

}  // namespace ostrel::ui
