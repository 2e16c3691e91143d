/*
 * Lays out the children of a node, with a shared base for rows, columns and grids. The base holds
 * the padding, the alignment and the measured sizes of both axes, while the subclasses supply
 * Measure and Arrange. Each axis must be measured before it is arranged, because arranging may
 * read the stored sizes. Setters pass through SetAndMark, and a change to the group's own
 * rectangle or list of children marks it dirty directly.
 */
#pragma once

#include <vector>

#include "engine/canvas/layout.h"
#include "engine/canvas/text_anchor.h"

namespace ostrel::engine {

struct RectOffset {
  OSTREL_STRUCT(RectOffset, "Stagehost")

  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  float Total(int axis) const {
    // The first operand is converted before the addition, so two large paddings cannot overflow an
    // int.
    return axis == 0 ? static_cast<float>(left) + right : static_cast<float>(top) + bottom;
  }
  bool operator==(const RectOffset&) const = default;
};

/// Places its active children, whose anchors it moves to its upper left corner.
class LayoutGroup : public LayoutBehaviour, public ILayoutElement, public ILayoutGroup {
  OSTREL_CLASS(LayoutGroup, LayoutBehaviour, "Stagehost")

 public:
  RectOffset GetPadding() const { return padding_; }
  void SetPadding(RectOffset padding) { SetAndMark(padding_, padding); }
  TextAnchor GetChildAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment) { SetAndMark(childAlignment_, alignment); }

  // Comparing with 0 maps every other axis value to 1, which keeps the index within the array.
  void CalculateLayoutInput(int axis) override { sizes_[axis != 0] = Measure(axis); }
  // Returns the stored result without measuring again, so it is as old as the last
  // CalculateLayoutInput for that axis.
  LayoutSizes GetLayoutSizes(int axis) override { return sizes_[axis != 0]; }
  // Records no digest yet, since the vertical pass may still change the children.
  void SetLayoutHorizontal() override { Arrange(0); }
  void SetLayoutVertical() override;

 protected:
  // The result includes the padding, as the stored sizes are compared with the whole rectangle.
  virtual LayoutSizes Measure(int axis) = 0;
  virtual void Arrange(int axis) = 0;

  // Builds a new list on each call, in sibling order, which is also the order of placement.
  std::vector<Ref<RectTransform>> LaidOutChildren() const;
  /// From its left or upper edge to where content of that size begins.
  float StartOffset(int axis, float contentSize) const;
  // The offset runs from the left or upper edge to the child's near edge, whatever its pivot. The
  // other axis keeps its size and position, but both anchors move.
  static void Place(RectTransform& child, int axis, float offset, float size);

  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void OnTransformChildrenChanged() override { SetDirty(); }
  /// A bare child has no component to report that it was hidden or resized, so the group looks.
  void LateUpdate() override;

 private:
  size_t ChildrenDigest() const;

  // Written by SetLayoutVertical and compared in LateUpdate. It starts at 0, which is also the
  // digest of a group without children.
  size_t arrangedChildren_ = 0;
  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  // Indexed by axis, width first.
  LayoutSizes sizes_[2];
};

/// A row or a column.
class LinearLayoutGroup : public LayoutGroup {
  OSTREL_CLASS(LinearLayoutGroup, LayoutGroup, "Stagehost")

 public:
  float GetSpacing() const { return spacing_; }
  void SetSpacing(float spacing) { SetAndMark(spacing_, spacing); }
  /// Whether it sizes the children too, and not only places them; off at first.
  bool GetChildControl(int axis) const { return control_[axis != 0]; }
  void SetChildControl(int axis, bool control) { SetAndMark(control_[axis != 0], control); }
  /// Whether every child takes a share of the spare room; on at first.
  bool GetChildForceExpand(int axis) const { return expand_[axis != 0]; }
  void SetChildForceExpand(int axis, bool expand) { SetAndMark(expand_[axis != 0], expand); }

 protected:
  // 0 for a row and 1 for a column. Sizes add up along this axis, while across it the largest
  // child decides.
  virtual int MainAxis() const = 0;
  LayoutSizes Measure(int axis) override;
  void Arrange(int axis) override;

 private:
  // Used for measuring and arranging alike, so that the cells handed out agree with the totals.
  LayoutSizes ChildSizes(const RectTransform& child, int axis) const;
  void ArrangeAlong(int axis);
  void ArrangeAcross(int axis);
  // The cell may be larger than the child, which is then aligned inside it.
  void PlaceInCell(RectTransform& child, int axis, float offset, float cellSize) const;

  // Applies along the main axis only.
  float spacing_ = 0;
  bool control_[2] = {false, false};
  bool expand_[2] = {true, true};
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
  OSTREL_CLASS(HorizontalLayoutGroup, LinearLayoutGroup, "Stagehost")

 protected:
  int MainAxis() const override { return 0; }
};

class VerticalLayoutGroup : public LinearLayoutGroup {
  OSTREL_CLASS(VerticalLayoutGroup, LinearLayoutGroup, "Stagehost")

 protected:
  int MainAxis() const override { return 1; }
};

/// Cells of one size.
class GridLayoutGroup : public LayoutGroup {
  OSTREL_CLASS(GridLayoutGroup, LayoutGroup, "Stagehost")

 public:
  // The order matters: Arrange reads the value as two bits, right in the lower and lower edge in
  // the upper, so LowerRight is 3.
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  OSTREL_NESTED_ENUM(Corner, "Stagehost.GridLayoutGroup", UpperLeft, UpperRight, LowerLeft,
                     LowerRight)
  enum class Axis { Horizontal, Vertical };
  OSTREL_NESTED_ENUM(Axis, "Stagehost.GridLayoutGroup", Horizontal, Vertical)
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  OSTREL_NESTED_ENUM(Constraint, "Stagehost.GridLayoutGroup", Flexible, FixedColumnCount,
                     FixedRowCount)

  Vector2 GetCellSize() const { return cellSize_; }
  void SetCellSize(Vector2 size) { SetAndMark(cellSize_, size); }
  Vector2 GetSpacing() const { return spacing_; }
  void SetSpacing(Vector2 spacing) { SetAndMark(spacing_, spacing); }
  Corner GetStartCorner() const { return startCorner_; }
  void SetStartCorner(Corner corner) { SetAndMark(startCorner_, corner); }
  Axis GetStartAxis() const { return startAxis_; }
  void SetStartAxis(Axis axis) { SetAndMark(startAxis_, axis); }
  Constraint GetConstraint() const { return constraint_; }
  void SetConstraint(Constraint constraint) { SetAndMark(constraint_, constraint); }
  /// At least 1.
  int GetConstraintCount() const { return constraintCount_; }
  // Capacity divides by this count, so a 0 must not get in.
  void SetConstraintCount(int count) { SetAndMark(constraintCount_, count < 1 ? 1 : count); }

 protected:
  LayoutSizes Measure(int axis) override;
  void Arrange(int axis) override;

 private:
  /// How many columns (axis 0) or rows there is room for.
  int Capacity(int axis, int cellCount) const;
  // Length of that many cells with the spacing between them: 3 cells of 100 spaced by 10 take 320.
  // No cells take 0 instead of a negative spacing.
  float Span(int axis, int cells) const;

  Vector2 cellSize_{100, 100};
  Vector2 spacing_;
  Corner startCorner_ = Corner::UpperLeft;
  Axis startAxis_ = Axis::Horizontal;
  Constraint constraint_ = Constraint::Flexible;
  // Has no effect while the constraint is Flexible.
  int constraintCount_ = 2;
};

}  // namespace ostrel::engine
