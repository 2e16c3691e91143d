/*
 * Measures and positions the children of a node as a row, a column or a grid. For each axis,
 * Measure yields the sizes the group asks for, and Arrange later turns the size it was given into
 * offsets that Place writes to the children. The horizontal axis has to go first, since a flexible
 * grid derives its rows from the width it has received. SetLayoutVertical ends the round by
 * recording a digest of the children, and LateUpdate marks the group dirty once the digest no
 * longer matches.
 */
#include "engine/canvas/layout_group.h"

#include <algorithm>
#include <bit>

#include "engine/math/scalar.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// Adding 1 after the division avoids the overflow that count + per - 1 could have. 7 items at 3
// per line give 6 / 3 + 1 = 3 lines; per must not be 0.
int DivideRoundingUp(int count, int per) { return count == 0 ? 0 : (count - 1) / per + 1; }

// The axis is a template argument, so the accessor lambdas can use it without a capture.
template <int axis>
void DescribeAxis(TypeBuilder<LinearLayoutGroup>& type, std::string_view control,
                  std::string_view expand) {
  using Group = LinearLayoutGroup;
  type.Property(
          control, [](Group& group) { return group.GetChildControl(axis); },
          [](Group& group, bool on) { group.SetChildControl(axis, on); })
      .Stored();
  type.Property(
          expand, [](Group& group) { return group.GetChildForceExpand(axis); },
          [](Group& group, bool on) { group.SetChildForceExpand(axis, on); })
      .Stored();
}

}  // namespace

void RectOffset::Describe(TypeBuilder<RectOffset>& type) {
  // The arguments follow the order of the fields, not the clockwise order some layouts use.
  type.Constructor<int, int, int, int>()
      .Field("left", &RectOffset::left)
      .Field("right", &RectOffset::right)
      .Field("top", &RectOffset::top)
      .Field("bottom", &RectOffset::bottom);
}

void LayoutGroup::SetLayoutVertical() {
  Arrange(1);
  // Taken after Arrange, because Place changes the size deltas that go into the digest. Taken
  // earlier, it would make the next LateUpdate react to the group's own work.
  arrangedChildren_ = ChildrenDigest();
}

void LayoutGroup::LateUpdate() {
  if (arrangedChildren_ != ChildrenDigest()) SetDirty();
}

size_t LayoutGroup::ChildrenDigest() const {
  size_t digest = 0;
  for (const Ref<StageNode>& child : GetTransform()->ChildNodes()) {
    const auto rect = child->GetRectTransform();
    if (!rect || !child->GetActiveSelf()) continue;
    // Multiplying before each addition makes the order count, so swapped siblings are noticed too.
    digest = digest * 31 + static_cast<size_t>(child->GetInstanceID());
    // The bit cast compiles only while Vector2 is trivially copyable and exactly 64 bits wide.
    digest = digest * 1000003 + std::bit_cast<uint64_t>(rect->GetSizeDelta());
  }
  return digest;
}

std::vector<Ref<RectTransform>> LayoutGroup::LaidOutChildren() const {
  std::vector<Ref<RectTransform>> children;
  for (const Ref<StageNode>& child : GetTransform()->ChildNodes()) {
    const auto rect = child->GetRectTransform();
    const auto element = child->GetComponent<LayoutElement>();
    // A disabled LayoutElement has no say, so its child is still laid out.
    const bool ignored = element && element->GetEnabled() && element->GetIgnoreLayout();
    if (rect && child->GetActiveSelf() && !ignored) children.emplace_back(rect);
  }
  return children;
}

// Splits the room left by the content according to the alignment. A width of 200 with padding of
// 10 on both sides, content of 100 and a share of 0.5 give 10 + (180 - 100) * 0.5 = 50.
float LayoutGroup::StartOffset(int axis, float contentSize) const {
  const float room = GetRectTransform()->GetRect().Size()[axis] - padding_.Total(axis);
  return static_cast<float>(axis == 0 ? padding_.left : padding_.top) +
         (room - contentSize) * AnchorShares(childAlignment_)[axis];
}

void LayoutGroup::Place(RectTransform& child, int axis, float offset, float size) {
  // With both anchors on one point, the size delta is the size itself and the anchored position
  // runs from the parent's upper left corner to the pivot.
  child.SetAnchorMin({0, 1});
  child.SetAnchorMax({0, 1});
  Vector2 sizeDelta = child.GetSizeDelta();
  sizeDelta[axis] = size;
  child.SetSizeDelta(sizeDelta);

  const Vector2 pivot = child.GetPivot();
  Vector2 position = child.GetAnchoredPosition();
  // Offsets grow downwards while y grows upwards. An offset of 10, a size of 40 and a pivot.y of
  // 0.5 give -10 - 20 = -30.
  position[axis] = axis == 0 ? offset + size * pivot.x : -offset - size * (1 - pivot.y);
  child.SetAnchoredPosition(position);
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& type) {
  type.Property("padding", &Self::GetPadding, &Self::SetPadding).Stored();
  type.Property("childAlignment", &Self::GetChildAlignment, &Self::SetChildAlignment).Stored();
}

LayoutSizes LinearLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
  const float own = child.GetSizeDelta()[axis];
  // A child whose size is not controlled reports it as both minimum and preferred, so its cell is
  // never squeezed below it.
  LayoutSizes sizes =
      GetChildControl(axis) ? Layout::GetSizes(child, axis) : LayoutSizes{own, own, 0};
  if (GetChildForceExpand(axis)) sizes.flexible = std::max(sizes.flexible, 1.0f);
  return sizes;
}

LayoutSizes LinearLayoutGroup::Measure(int axis) {
  LayoutSizes total{0, 0, 0};
  // Stays 0 until the first child is counted, so spacing falls between children only: 50 and 30
  // with a spacing of 10 make 90.
  float gap = 0;
  for (const Ref<RectTransform>& child : LaidOutChildren()) {
    const LayoutSizes sizes = ChildSizes(*child, axis);
    if (axis == MainAxis()) {
      total = {total.min + gap + sizes.min, total.preferred + gap + sizes.preferred,
               total.flexible + sizes.flexible};
      gap = spacing_;
    } else {
      total = {std::max(total.min, sizes.min), std::max(total.preferred, sizes.preferred),
               std::max(total.flexible, sizes.flexible)};
    }
  }
  const float padding = GetPadding().Total(axis);
  return {total.min + padding, total.preferred + padding, total.flexible};
}

void LinearLayoutGroup::Arrange(int axis) {
  axis == MainAxis() ? ArrangeAlong(axis) : ArrangeAcross(axis);
}

void LinearLayoutGroup::ArrangeAlong(int axis) {
  // Stored by the last CalculateLayoutInput for this axis, so measuring must come first. The
  // totals include the padding and are therefore compared with the whole size.
  const LayoutSizes total = GetLayoutSizes(axis);
  const float size = GetRectTransform()->GetRect().Size()[axis];
  const float surplus = std::max(size - total.preferred, 0.0f);
  // At a size of 300, a preferred total of 200 and 2 flexible shares, each share is worth 50. At a
  // size of 150 between a minimum of 100 and that preferred 200, nothing is left to share and each
  // child gets halfway between its own two sizes.
  const float perShare = total.flexible > 0 ? surplus / total.flexible : 0;
  const float towardsPreferred = scalar::InverseLerp(total.min, total.preferred, size);

  // Flexible children use up the whole size. Without them the content stops at its preferred
  // total, and the alignment places it in the rest.
  const float used = total.flexible > 0 ? size : size - surplus;
  float offset = StartOffset(axis, used - GetPadding().Total(axis));
  for (const Ref<RectTransform>& child : LaidOutChildren()) {
    const LayoutSizes sizes = ChildSizes(*child, axis);
    const float cell =
        scalar::Lerp(sizes.min, sizes.preferred, towardsPreferred) + sizes.flexible * perShare;
    PlaceInCell(*child, axis, offset, cell);
    offset += cell + spacing_;
  }
}

void LinearLayoutGroup::ArrangeAcross(int axis) {
  const float room = GetRectTransform()->GetRect().Size()[axis] - GetPadding().Total(axis);
  for (const Ref<RectTransform>& child : LaidOutChildren()) {
    const LayoutSizes sizes = ChildSizes(*child, axis);
    const float wanted = sizes.flexible > 0 ? room : std::min(room, sizes.preferred);
    // The minimum wins over the room: with a room of 80, a preferred size of 100 and a minimum of
    // 90, the cell is 90.
    const float cell = std::max(wanted, sizes.min);
    PlaceInCell(*child, axis, StartOffset(axis, cell), cell);
  }
}

void LinearLayoutGroup::PlaceInCell(RectTransform& child, int axis, float offset,
                                    float cellSize) const {
  // A child that keeps its own size is aligned within the cell: 40 in a cell of 100 at a share of
  // 0.5 moves by 30.
  const float size = GetChildControl(axis) ? cellSize : child.GetSizeDelta()[axis];
  Place(child, axis, offset + (cellSize - size) * AnchorShares(GetChildAlignment())[axis], size);
}

void LinearLayoutGroup::Describe(TypeBuilder<LinearLayoutGroup>& type) {
  type.Property("spacing", &Self::GetSpacing, &Self::SetSpacing).Stored();
  DescribeAxis<0>(type, "childControlWidth", "childForceExpandWidth");
  DescribeAxis<1>(type, "childControlHeight", "childForceExpandHeight");
}

void HorizontalLayoutGroup::Describe(TypeBuilder<HorizontalLayoutGroup>&) {}

void VerticalLayoutGroup::Describe(TypeBuilder<VerticalLayoutGroup>&) {}

int GridLayoutGroup::Capacity(int axis, int cellCount) const {
  if (constraint_ != Constraint::Flexible) {
    const int fixedAxis = constraint_ == Constraint::FixedColumnCount ? 0 : 1;
    if (axis == fixedAxis) return constraintCount_;
    // At least 1 even without children, since callers divide by the result.
    return std::max(DivideRoundingUp(cellCount, constraintCount_), 1);
  }
  const float step = cellSize_[axis] + spacing_[axis];
  if (step <= 0) return std::max(cellCount, 1);
  const float room = GetRectTransform()->GetRect().Size()[axis] - GetPadding().Total(axis);
  // The last cell needs no spacing after it, so the room gains one: cells of 100 spaced by 10 in
  // 320 give 330 / 110 = 3. The small extra keeps rounding from losing a cell that just fits.
  return std::max(scalar::FloorToInt((room + spacing_[axis] + 0.001f) / step), 1);
}

float GridLayoutGroup::Span(int axis, int cells) const {
  if (cells <= 0) return 0;
  return static_cast<float>(cells) * (cellSize_[axis] + spacing_[axis]) - spacing_[axis];
}

LayoutSizes GridLayoutGroup::Measure(int axis) {
  const int count = static_cast<int>(LaidOutChildren().size());
  const auto sizeFor = [&](int cells) { return Span(axis, cells) + GetPadding().Total(axis); };
  if (axis == 0 && constraint_ == Constraint::Flexible) {
    // The preferred width aims at a square: 7 children have a root of about 2.65, so 3 columns.
    return {sizeFor(1), sizeFor(scalar::CeilToInt(std::sqrt(static_cast<float>(count)))), -1};
  }
  const bool fixed =
      constraint_ == (axis == 0 ? Constraint::FixedColumnCount : Constraint::FixedRowCount);
  // The count on a free axis follows from the capacity of the other one. For the height of a
  // flexible grid, that reads the current width.
  const float size =
      sizeFor(fixed ? constraintCount_ : DivideRoundingUp(count, Capacity(1 - axis, count)));
  return {size, size, -1};
}

void GridLayoutGroup::Arrange(int axis) {
  const auto children = LaidOutChildren();
  if (axis == 0) {
    // Places have to wait for the height, but the children's own layout needs their width now.
    for (const auto& child : children) Place(*child, 0, 0, cellSize_.x);
    return;
  }

  const int count = static_cast<int>(children.size());
  const int main = startAxis_ == Axis::Horizontal ? 0 : 1;
  const int perLine = Capacity(main, count);
  int cells[2];
  // A single line that is not full counts just its children, so 3 children with room for 4 are
  // aligned as a block of 3.
  cells[main] = std::min(perLine, count);
  cells[1 - main] = DivideRoundingUp(count, perLine);

  for (int i = 0; i < count; ++i) {
    for (int along : {0, 1}) {
      int cell = along == main ? i % perLine : i / perLine;
      // Bit 0 of the corner stands for right and bit 1 for lower. A set bit counts from the far
      // edge, so cell 0 of 3 becomes cell 2.
      if (static_cast<int>(startCorner_) >> along & 1) cell = cells[along] - 1 - cell;
      const float offset = StartOffset(along, Span(along, cells[along])) +
                           static_cast<float>(cell) * (cellSize_[along] + spacing_[along]);
      Place(*children[i], along, offset, cellSize_[along]);
    }
  }
}

void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& type) {
  type.Property("cellSize", &Self::GetCellSize, &Self::SetCellSize).Stored();
  type.Property("spacing", &Self::GetSpacing, &Self::SetSpacing).Stored();
  type.Property("startCorner", &Self::GetStartCorner, &Self::SetStartCorner).Stored();
  type.Property("startAxis", &Self::GetStartAxis, &Self::SetStartAxis).Stored();
  type.Property("constraint", &Self::GetConstraint, &Self::SetConstraint).Stored();
  type.Property("constraintCount", &Self::GetConstraintCount, &Self::SetConstraintCount).Stored();
}

}  // namespace ostrel::engine
