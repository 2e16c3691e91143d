#pragma once

#include <functional>
#include <vector>

#include "ui/grid/cell_area.h"
#include "ui/grid/scroller_view.h"

namespace ostrel::lua {
class LuaFunction;
class LuaTable;
}  // namespace ostrel::lua

namespace ostrel::ui {

/// A virtualised grid: only the cells that overlap the viewport exist, as copies of one template
/// that are pooled and announced through `OnAddItem` and `OnRemoveItem`. The content node is only
/// as large as the visible cells and is moved to where they would lie in the whole content.
///
/// Its motion goes by frames, not seconds, and the wheel is never clamped. A count change, a jump
/// or a clear asked for from inside a hook takes effect as soon as the running update has ended.
class LoopScrollerView : public ScrollerView {
  OSTREL_CLASS(LoopScrollerView, ScrollerView, "")

 public:
  enum class Edge { Left = 1, Right = 2, Top = 4, Bottom = 8 };
  OSTREL_NESTED_ENUM(Edge, "LoopScrollerView", Left, Right, Top, Bottom)
  using GridLayoutType = ScrollLayoutInfo::GridLayoutType;
  using Corner = ScrollLayoutInfo::Corner;

  int mFixedCountRow = -1;
  int mFixedCountCol = -1;
  int mCount = 0;
  /// The live cells, in the local order of curViewCell. It holds empty slots while hooks run.
  std::vector<Weak<StageNode>> itemList;
  Ref<CellArea> curViewCell;
  Ref<CellArea> curFullCell;
  int previewCount = 0;
  int LineIndex = 0;
  Ref<TemplateSource> templateSource = New<TemplateSource>();
  Ref<ScrollLayoutInfo> scrollLayoutInfo = New<ScrollLayoutInfo>();
  float momentum = 0;
  float oldPoint = 0;
  /// 0 idle, 1 while dragging and on the first frame after the release, 2 moving to the target.
  int moveState = 0;
  Vector3 target;
  /// Frames spent beyond the move area while coasting.
  int time = 0;

  int GetCount() const { return mCount; }
  void SetCountProperty(int value) { SetCount(value, false); }
  /// False, and nothing changed but that inertia stops, when the count is unchanged and not
  /// forced. A negative count is an argument error.
  bool SetCount(int value, bool force);
  void SetCountWithStartIndex(int count, float index);
  /// Jumps so that the line lies on the view's start edge, or as near as the move area allows.
  void SetLineIndex(float index, ItemCreateType createType, bool padding);
  void StopMove();
  /// A set of Edge flags.
  int CheckToEdge() const;
  bool AtFront() const override;
  bool AtBack() const override;
  MovementType GetMovementType() const { return movementType; }
  void SetMovementType(MovementType type) { movementType = type; }
  /// Destroys the live cells and the pool, without announcing them.
  void OnClearItem();
  virtual void Dispose();

  int GetConstraintCount();
  int GetColumnCount();
  int GetRowCount();
  void ResetFixedCount() { mFixedCountRow = mFixedCountCol = -1; }
  Ref<CellArea> GetCellArea(int count);
  Vector2 GetContentSizeByCount(int count, bool padding);
  Vector2 GetCellContentSize(const CellArea& range) const;
  Axis GetExtendAxis() const { return scrollLayoutInfo->GetExtendAxis(); }
  Vector2 GetCellPosition(int x, int y, bool padding) const;
  Vector2 GetCellPosition(int index, const CellArea& area, Axis axis, bool padding) const;
  Vector2 GetAnchorByCorner(Corner corner) const;
  float TemplateWidth() const;
  float TemplateHeight() const;
  int HorizontalSpacing() const { return scrollLayoutInfo->spacing.x; }
  int VerticalSpacing() const { return scrollLayoutInfo->spacing.y; }
  int ConstraintCount() const { return scrollLayoutInfo->constraintCount; }
  int PaddingHorizontal() const { return PaddingLeft() + PaddingRight(); }
  int PaddingVertical() const { return PaddingTop() + PaddingBottom(); }
  int PaddingLeft() const { return scrollLayoutInfo->padding.left; }
  int PaddingRight() const { return scrollLayoutInfo->padding.right; }
  int PaddingTop() const { return scrollLayoutInfo->padding.top; }
  int PaddingBottom() const { return scrollLayoutInfo->padding.bottom; }

  /// The current centre clamped into the move area.
  Vector3 GetMoveEndContentCenter() const;
  /// The allowed centres: min and max on each axis.
  Rect GetMoveArea() const;
  bool checkExeed(Vector2 position, bool& isFront) const;
  float GetCellPositionByCol(float index, bool padding) const;
  float GetCellPositionByRow(float index, bool padding) const;
  Vector2 CalculateContenCenterOff() const;
  Vector2 CalculateContenCenterOff(Vector2 r1, Vector2 r2) const;
  void UpdateContentBounds();
  Ref<CellArea> GetViewCellRange();
  void UpdateCellLayout();

 protected:
  void Awake() override;
  void Start() override {}
  void OnDisable() override {}
  void OnDestroy() override;
  void Update() override;

  /// The pool goes with the scroller; the scrollbars keep their listeners.
  void TearDownPool();

  void OnUpdateView(ItemCreateType createType) override;
  void ValidateContentCenter(ItemCreateType createType, bool lerp) override;
  void SetContentAnchoredPosition(Vector2 position, ItemCreateType createType) override;

  virtual void OnAddItem(int /*index*/, const Weak<StageNode>& /*node*/,
                         ItemCreateType /*createType*/) {}
  virtual void OnRemoveItem(int /*index*/) {}

 private:
  float MirrorX() const;
  float MirrorY() const;
  int64_t GlobalIndex(int x, int y, Axis axis) const;
  void UpdateCellList(ItemCreateType createType);
  void UpdateContenCenter();
  /// Parks every live cell and forgets the shown area, after a hook failed or destroyed it.
  void Abandon(const std::vector<Weak<StageNode>>& nodes);
  /// Keeps the request for when the running update ends, if one is running.
  bool Postpone(std::function<void(LoopScrollerView&)> request);
  void RunPostponed();

  int updating_ = 0;
  std::vector<std::function<void(LoopScrollerView&)>> postponed_;
};

/// A grid scroller whose hooks call the functions "AddItem" and "RemoveItem" of a Lua table.
class LuaportLoopScrollerView final : public LoopScrollerView {
  OSTREL_CLASS(LuaportLoopScrollerView, LoopScrollerView, "")

 public:
  /// Without a table, it forgets the table and both functions.
  void Bind(const Ref<lua::LuaTable>& table);

 protected:
  void OnDestroy() override;
  void OnAddItem(int index, const Weak<StageNode>& node, ItemCreateType createType) override;
  void OnRemoveItem(int index) override;

 private:
  Ref<lua::LuaTable> mLuaScrollView;
  Ref<lua::LuaFunction> mLuaAddItem;
  Ref<lua::LuaFunction> mLuaRemoveItem;
};

}  // namespace ostrel::ui
