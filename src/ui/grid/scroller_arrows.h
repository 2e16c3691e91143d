#pragma once

#include <array>

#include "engine/canvas/widgets/scroll_rect.h"
#include "ui/grid/loop_scroller_view.h"

namespace ostrel::ui {

/// Shows an arrow, by giving it a scale of one, on each side of a grid scroller where more content
/// lies beyond the view; the others get a scale of zero. It looks again when the content moves.
class ScrollerViewArrow : public UIBehaviour {
  OSTREL_CLASS(ScrollerViewArrow, UIBehaviour, "")

 public:
  Vector2 mLastCenter;
  Weak<LoopScrollerView> Scroller;
  Weak<StageNode> LeftArrow;
  Weak<StageNode> RightArrow;
  Weak<StageNode> TopArrow;
  Weak<StageNode> BottomArrow;
  float Offset = 5;

 protected:
  void Update() override;

 private:
  void CheckArrow();
};

/// The same for the engine's scroll rectangle.
class ScrollRectArrow : public UIBehaviour {
  OSTREL_CLASS(ScrollRectArrow, UIBehaviour, "")

 public:
  /// The content's corners in the viewport's space, as last checked.
  RectTransform::Corners mCorners{};
  Vector2 mLastAnchoredPosition;
  Weak<ScrollRect> ScrollRect_;
  Weak<StageNode> LeftArrow;
  Weak<StageNode> RightArrow;
  Weak<StageNode> TopArrow;
  Weak<StageNode> BottomArrow;
  float Offset = 5;

  void CheckArrow();

 protected:
  void Update() override;
};

}  // namespace ostrel::ui
