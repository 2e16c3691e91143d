#pragma once

#include <utility>
#include <vector>

#include "engine/canvas/layout.h"

namespace ostrel::engine {
class Camera;
}

namespace ostrel::ui {

/// A content size fitter that, in its adaptive mode, keeps the items in view still when items in
/// front of the viewport change size, come or go: the node is moved by the difference. The sign is
/// the same on both axes, as it has always been.
class OstrelContentSizeFitter : public ContentSizeFitter {
  OSTREL_CLASS(OstrelContentSizeFitter, ContentSizeFitter, "")

 public:
  bool mAdaptive = true;
  /// The node's parent when none is set.
  Weak<RectTransform> mViewport;
  /// Per child, from the last adaptive pass: its step along the axis, and 1 when it lay in front.
  std::vector<std::pair<Weak<RectTransform>, Vector3>> mSizeList;
  Vector2 mViewSize;

  Weak<RectTransform> GetViewport() const;
  void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
  void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

  static float GetSize(const RectTransform& rect, int axis, FitMode fitMode);
  /// How far `rect1` is scrolled in `rect2` along the axis, and the other end of that range.
  static Vector2 GetInterceptRange(const RectTransform& rect1, const RectTransform& rect2,
                                   int axis);
  static bool InViewRange(Vector2 viewSize, float pos, float size);
  /// Logs the node's place and its children's, for finding out why a list jumps.
  void OnLog(int axis, bool isWarring);

 private:
  void HandleSelfFittingAlongAxis(int axis);
  /// The engine's own fitting; this engine keeps no record of driven properties to clear.
  void BaseHandleSelfFittingAlongAxis(int axis) { FitAlongAxis(axis); }
  void OnAdaptiveHandleSelfFittingAlongAxis(int axis);
  const Weak<RectTransform>& Rect();

  Weak<RectTransform> m_Rect;
};

/// Lays out at once every rectangle at and above its node that has an enabled content size
/// fitter, nearest first: when it is created, and when the node's children change.
class UILayoutAutoRebuilder : public UIBehaviour {
  OSTREL_CLASS(UILayoutAutoRebuilder, UIBehaviour, "")

 public:
  void ForceRebuild();

 protected:
  void Awake() override { ForceRebuild(); }
  void OnTransformChildrenChanged() override { ForceRebuild(); }
};

/// Lays out the rectangles of its list at once, in order.
class UILayoutRebuilder : public UIBehaviour {
  OSTREL_CLASS(UILayoutRebuilder, UIBehaviour, "")

 public:
  std::vector<Weak<RectTransform>> transLst;

  void RebuildLayout();
};

/// Keeps a UI element over a node of the 3D scene.
class UIFollowTarget : public UIBehaviour {
  OSTREL_CLASS(UIFollowTarget, UIBehaviour, "")

 public:
  Weak<Transform> FollowTarget;
  Vector3 FollowOffset;
  /// The scene's camera, or the main camera, when none is set.
  Weak<Camera> FollowTargetCamera;
  /// The launcher's UI camera when none is set.
  Weak<Camera> UICamera;

 protected:
  void Start() override;
  void Update() override;
};

/// Puts its node's scale back every frame.
class LockScale : public UIBehaviour {
  OSTREL_CLASS(LockScale, UIBehaviour, "")

 public:
  Vector3 s = Vector3::One();

 protected:
  void Update() override { GetTransform()->SetLocalScale(s); }
};

}  // namespace ostrel::ui
