#pragma once

#include "engine/scene/behaviour.h"

// Layout runs a horizontal pass (axis 0) and then a vertical one (axis 1). Each pass measures from
// the leaves up and then places from the top down.
namespace ostrel::engine {

/// What something asks for along an axis. A negative value asks for nothing.
struct LayoutSizes {
  float min = -1;
  float preferred = -1;
  /// Its share of the room that is left over.
  float flexible = -1;
};

/// A component that tells the layout about its node.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  /// Called in each pass, after those of the children.
  virtual void CalculateLayoutInput(int /*axis*/) {}
  virtual LayoutSizes GetLayoutSizes(int axis) = 0;
  /// Among a node's elements the highest priority decides, and then the largest value.
  virtual int GetLayoutPriority() const { return 0; }
};

/// A component that sets rectangles.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

/// One that sets those of its children.
class ILayoutGroup : public ILayoutController {};
/// One that sets its own; it runs before a group on the same node.
class ILayoutSelfController : public ILayoutController {};

class Layout {
  OSTREL_STATIC_CLASS(Layout, "Stagehost")

 public:
  /// What the enabled elements of a node come to; nothing is negative, and the preferred size is
  /// at least the minimum.
  static LayoutSizes GetSizes(const RectTransform& rect, int axis);
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);

  /// Has it laid out in this frame's layout phase, together with the groups that it lies in. Takes
  /// an empty handle too.
  static void MarkForRebuild(const Weak<RectTransform>& rect);
  /// Lays it and the groups below it out inside this call.
  static void ForceRebuildImmediate(RectTransform& rect);
  /// Calls the action once, when the pending layout is done and before the meshes are built.
  static void AfterLayout(const Callback<void()>& action);

 private:
  friend class CanvasSystem;
  static void RebuildMarked();
};

/// A behaviour whose node is laid out again when it comes, goes or moves.
class LayoutBehaviour : public UIBehaviour {
  OSTREL_CLASS(LayoutBehaviour, UIBehaviour, "Stagehost")

 protected:
  void SetDirty();
  template <class T>
  void SetAndMark(T& field, const T& value) {
    if (field == value) return;
    field = value;
    SetDirty();
  }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override;
  void OnTransformParentChanged() override { SetDirty(); }
};

/// States a node's sizes outright, over those of its picture or text.
class LayoutElement : public LayoutBehaviour, public ILayoutElement {
  OSTREL_CLASS(LayoutElement, LayoutBehaviour, "Stagehost")

 public:
  /// Whether the group above leaves the node alone.
  bool GetIgnoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool ignore) { SetAndMark(ignoreLayout_, ignore); }

  void SetMinSize(int axis, float size) { SetAndMark(sizes_[axis != 0].min, size); }
  void SetPreferredSize(int axis, float size) { SetAndMark(sizes_[axis != 0].preferred, size); }
  void SetFlexibleSize(int axis, float share) { SetAndMark(sizes_[axis != 0].flexible, share); }

  LayoutSizes GetLayoutSizes(int axis) override { return sizes_[axis != 0]; }
  int GetLayoutPriority() const override { return priority_; }
  void SetLayoutPriority(int priority) { SetAndMark(priority_, priority); }

 private:
  LayoutSizes sizes_[2];
  int priority_ = 1;
  bool ignoreLayout_ = false;
};

/// Sizes its node to what the node's elements ask for.
class ContentSizeFitter : public LayoutBehaviour, public ILayoutSelfController {
  OSTREL_CLASS(ContentSizeFitter, LayoutBehaviour, "Stagehost")

 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  OSTREL_NESTED_ENUM(FitMode, "Stagehost.ContentSizeFitter", Unconstrained, MinSize, PreferredSize)

  FitMode GetHorizontalFit() const { return horizontalFit_; }
  void SetHorizontalFit(FitMode mode) { SetAndMark(horizontalFit_, mode); }
  FitMode GetVerticalFit() const { return verticalFit_; }
  void SetVerticalFit(FitMode mode) { SetAndMark(verticalFit_, mode); }
  FitMode GetFit(int axis) const { return axis == 0 ? horizontalFit_ : verticalFit_; }

  void SetLayoutHorizontal() override { FitAlongAxis(0); }
  void SetLayoutVertical() override { FitAlongAxis(1); }

 protected:
  void FitAlongAxis(int axis);
  void OnRectTransformDimensionsChange() override { SetDirty(); }

 private:
  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

/// Keeps its node's width over its height at a ratio. It acts at once on every change.
class AspectRatioFitter : public UIBehaviour {
  OSTREL_CLASS(AspectRatioFitter, UIBehaviour, "Stagehost")

 public:
  enum class AspectMode {
    None,
    WidthControlsHeight,
    HeightControlsWidth,
    FitInParent,
    EnvelopeParent,
  };
  OSTREL_NESTED_ENUM(AspectMode, "Stagehost.AspectRatioFitter", None, WidthControlsHeight,
                     HeightControlsWidth, FitInParent, EnvelopeParent)

  AspectMode GetAspectMode() const { return aspectMode_; }
  void SetAspectMode(AspectMode mode);
  float GetAspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(float ratio);

 protected:
  void OnEnable() override { Fit(); }
  void OnRectTransformDimensionsChange() override { Fit(); }
  void OnTransformParentChanged() override { Fit(); }

 private:
  void Fit();
  void FitToParent(RectTransform& rect);

  AspectMode aspectMode_ = AspectMode::None;
  float aspectRatio_ = 1;
  bool fitting_ = false;
};

}  // namespace ostrel::engine
