#pragma once

#include <string>
#include <vector>

#include "engine/canvas/layout_group.h"
#include "engine/canvas/text_anchor.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/canvas/widgets/slider.h"

namespace ostrel::ui {

/// How a grid scroller lays out its cells. The cell size is the template's; `cellSize` and the
/// child switches are kept for authors and not read.
class ScrollLayoutInfo final : public Object {
  OSTREL_CLASS(ScrollLayoutInfo, Object, "")

 public:
  enum class GridLayoutType { Horizontal, Vertical, Grid };
  OSTREL_NESTED_ENUM(GridLayoutType, "ScrollLayoutInfo", Horizontal, Vertical, Grid)
  using Axis = RectTransform::Axis;
  using Corner = GridLayoutGroup::Corner;
  using Constraint = GridLayoutGroup::Constraint;

  RectOffset padding;
  /// Centres the content on an axis.
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  GridLayoutType layoutType = GridLayoutType::Vertical;
  Vector2Int spacing;
  /// Where cell (0, 0) sits.
  Corner startCorner = Corner::UpperLeft;
  /// In a grid, the axis along which a line is filled. The constraint kind gives only the count.
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::FixedRowCount;
  /// The length of a line when it is fixed.
  int constraintCount = 1;
  Vector2 cellSize{100, 100};
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  /// The axis along which the list grows; an argument error for a type or a grid axis out of range.
  Axis GetExtendAxis() const;
  int ConstraintReal() const { return layoutType == GridLayoutType::Grid ? constraintCount : 1; }
};

/// The template of a scroller's cells and the pool of its idle copies, reused last in, first out.
class TemplateSource final : public Object {
  OSTREL_CLASS(TemplateSource, Object, "")

 public:
  enum class SourceType { Normal, Load };
  OSTREL_NESTED_ENUM(SourceType, "TemplateSource", Normal, Load)
  /// How an idle cell is hidden.
  enum class RecoveryType { ChangeActive, Move, Scale };
  OSTREL_NESTED_ENUM(RecoveryType, "TemplateSource", ChangeActive, Move, Scale)

  SourceType sourceType = SourceType::Normal;
  Weak<StageNode> template_;
  std::string assetName;
  int poolSize = 0;
  RecoveryType recoveryType = RecoveryType::ChangeActive;
  Vector3 HidePoint{99999, 99999, 0};
  Vector3 HideScale{0, 0, 0};
  bool isBlueprint = false;
  std::vector<Weak<StageNode>> cacheList;

  const Weak<StageNode>& GetTemplate() const { return template_; }
  /// None without a template.
  Weak<StageNode> GetObject(const Weak<Transform>& parent, std::string_view name);
  /// Parks the node and renames it "idle". A node that is already parked is not parked twice.
  void FreeObject(const Weak<StageNode>& node);
  /// Destroys the idle nodes.
  void Destroy();
  Weak<StageNode> GetIdleObject(const Weak<Transform>& parent, std::string_view name);
};

/// A scroller's link to a scrollbar along one direction.
class ScrollbarInfo final : public Object {
  OSTREL_CLASS(ScrollbarInfo, Object, "")

 public:
  using Axis = RectTransform::Axis;

  ScrollbarInfo() = default;
  explicit ScrollbarInfo(Axis axis) : direction(axis) {}

  Axis direction = Axis::Horizontal;
  bool enable = false;
  Weak<Scrollbar> scrollbar;
  ScrollRect::ScrollbarVisibility scrollbarVisibility = ScrollRect::ScrollbarVisibility::Permanent;
  float scrollbarSpacing = -3;

  bool Enable() const { return enable; }
  Axis Direction() const { return direction; }
  void SetDirection(Axis axis) { direction = axis; }
  /// The handle's share of the track becomes min(1, view / content).
  void UpdateSize(float view, float content);
  /// Only when the link is enabled and has a scrollbar.
  void OnAddListener(const Callback<void(float)>& call);
  void Destroy();
};

}  // namespace ostrel::ui
