#include "ui/grid/loop_scroller_view.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "base/number.h"
#include "core/log/log.h"
#include "core/scene/ui_extensions.h"
#include "engine/math/scalar.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

constexpr int kFramesBeyondLimit = 16;

int Whole(double value) { return Truncate<int>(value); }
/// Whole cells in an overflow; a step of 0 counts none.
int Cells(int overflow, int padding, int step) {
  return step == 0 ? 0
                   : Whole(static_cast<double>(CheckedDivide(int64_t{overflow} - padding, step)));
}

bool IsRightCorner(GridLayoutGroup::Corner corner) {
  return corner == GridLayoutGroup::Corner::UpperRight ||
         corner == GridLayoutGroup::Corner::LowerRight;
}

bool IsLowerCorner(GridLayoutGroup::Corner corner) {
  return corner == GridLayoutGroup::Corner::LowerLeft ||
         corner == GridLayoutGroup::Corner::LowerRight;
}

bool HasCells(const CellArea& area) { return area.width > 0 && area.height > 0; }

}  // namespace

// Life cycle

void LoopScrollerView::Awake() {
  if (content) {
    const Vector2 size = content->GetRect().Size();
    content->SetAnchorMin({0.5f, 0.5f});
    content->SetAnchorMax({0.5f, 0.5f});
    content->SetSizeDelta(size);
  }
  ScrollerView::Awake();
}

void LoopScrollerView::OnDestroy() { TearDownPool(); }

void LoopScrollerView::TearDownPool() {
  if (templateSource) templateSource->Destroy();
}

void LoopScrollerView::Dispose() { core::Log::Info("[LoopScrollerView.Dispose]"); }

// Requests from inside a hook

bool LoopScrollerView::Postpone(std::function<void(LoopScrollerView&)> request) {
  if (updating_ == 0) return false;
  postponed_.push_back(std::move(request));
  return true;
}

void LoopScrollerView::RunPostponed() {
  const Weak<LoopScrollerView> self(this);
  while (self && updating_ == 0 && !postponed_.empty()) {
    const auto request = std::move(postponed_.front());
    postponed_.erase(postponed_.begin());
    try {
      request(*this);
    } catch (...) {
      // The caller hears of the first failure; what was asked for after it is dropped.
      postponed_.clear();
      throw;
    }
  }
}

// Counts and jumps

bool LoopScrollerView::SetCount(int value, bool force) {
  if (value < 0) Throw(ErrorKind::Argument, fmt::format("count must not be negative: {}", value));
  if (Postpone([value, force](LoopScrollerView& self) { self.SetCount(value, force); })) {
    return value != mCount || force;
  }
  StopMove();
  if (value == mCount && !force) return false;
  mCount = value;
  UpdateContentBounds();
  contentBounds.center = GetMoveEndContentCenter();
  UpdateView(ItemCreateType::CountChange);
  return true;
}

void LoopScrollerView::SetCountWithStartIndex(int count, float index) {
  if (count < 0) Throw(ErrorKind::Argument, fmt::format("count must not be negative: {}", count));
  if (Postpone(
          [count, index](LoopScrollerView& self) { self.SetCountWithStartIndex(count, index); })) {
    return;
  }
  mCount = count;
  UpdateContentBounds();
  SetLineIndex(index, ItemCreateType::MoveTo, true);
}

void LoopScrollerView::SetLineIndex(float index, ItemCreateType createType, bool padding) {
  if (Postpone([=](LoopScrollerView& self) { self.SetLineIndex(index, createType, padding); })) {
    return;
  }
  StopMove();
  Vector2 off = CalculateContenCenterOff(contentBounds.size.XY(), viewBounds.size.XY());
  if (GetExtendAxis() == Axis::Vertical) {
    off.y -= GetCellPositionByRow(index, padding);
  } else {
    off.x -= GetCellPositionByCol(index, padding);
  }
  // A line near the end updates the view twice, first past the end and then back into the area,
  // as it always has.
  SetContentAnchoredPosition(off, createType);
  ValidateContentCenter(createType, false);
}

void LoopScrollerView::StopMove() {
  momentum = 0;
  moveState = 0;
}

void LoopScrollerView::OnClearItem() {
  if (Postpone([](LoopScrollerView& self) { self.OnClearItem(); })) return;
  const std::vector<Weak<StageNode>> live = std::move(itemList);
  itemList.clear();
  for (const Weak<StageNode>& node : live) StageObject::DestroyImmediate(node);
  templateSource->Destroy();
}

// Cell arithmetic

float LoopScrollerView::TemplateWidth() const {
  const Weak<StageNode>& cell = templateSource->GetTemplate();
  const Weak<RectTransform> rect = cell ? cell->GetRectTransform() : nullptr;
  return rect ? rect->GetRect().width : 0;
}

float LoopScrollerView::TemplateHeight() const {
  const Weak<StageNode>& cell = templateSource->GetTemplate();
  const Weak<RectTransform> rect = cell ? cell->GetRectTransform() : nullptr;
  return rect ? rect->GetRect().height : 0;
}

float LoopScrollerView::MirrorX() const {
  return IsRightCorner(scrollLayoutInfo->startCorner) ? -1.0f : 1.0f;
}

float LoopScrollerView::MirrorY() const {
  return IsLowerCorner(scrollLayoutInfo->startCorner) ? -1.0f : 1.0f;
}

int LoopScrollerView::GetColumnCount() {
  if (mFixedCountCol >= 0) return mFixedCountCol;
  const Weak<RectTransform>& view = GetViewRect();
  const float width = std::ceil(view ? view->GetRect().width : 0);
  const float cell = TemplateWidth();
  mFixedCountCol =
      std::max(1, Whole((width - PaddingHorizontal() - cell) / (cell + HorizontalSpacing()) + 1.0));
  return mFixedCountCol;
}

int LoopScrollerView::GetRowCount() {
  if (mFixedCountRow >= 0) return mFixedCountRow;
  const Weak<RectTransform>& view = GetViewRect();
  const float height = view ? view->GetRect().height : 0;
  const float cell = TemplateHeight();
  mFixedCountRow =
      std::max(1, Whole((height - PaddingVertical() - cell) / (cell + VerticalSpacing()) + 1.0));
  return mFixedCountRow;
}

int LoopScrollerView::GetConstraintCount() {
  const ScrollLayoutInfo& layout = *scrollLayoutInfo;
  if (layout.layoutType != GridLayoutType::Grid) return 1;
  if (layout.constraint != ScrollLayoutInfo::Constraint::Flexible) return layout.constraintCount;
  if (layout.startAxis == Axis::Vertical) return GetRowCount();
  if (layout.startAxis == Axis::Horizontal) return GetColumnCount();
  return layout.constraintCount;
}

Ref<CellArea> LoopScrollerView::GetCellArea(int count) {
  const int line = GetConstraintCount();
  if (line < 1) {
    Throw(ErrorKind::Argument, fmt::format("constraintCount must be at least 1: {}", line));
  }
  // The last line is reckoned in double, so that any count a script gives stays in range.
  const int lastLine = Whole(std::ceil(static_cast<double>(count) / line) - 1);
  if (GetExtendAxis() == Axis::Vertical) return New<CellArea>(0, 0, line - 1, lastLine);
  return New<CellArea>(0, 0, lastLine, line - 1);
}

Vector2 LoopScrollerView::GetCellContentSize(const CellArea& range) const {
  const float sx = static_cast<float>(HorizontalSpacing());
  const float sy = static_cast<float>(VerticalSpacing());
  return {(TemplateWidth() + sx) * static_cast<float>(range.width) - sx,
          (TemplateHeight() + sy) * static_cast<float>(range.height) - sy};
}

Vector2 LoopScrollerView::GetContentSizeByCount(int count, bool padding) {
  Vector2 size = GetCellContentSize(*GetCellArea(count));
  if (padding) {
    size.x += static_cast<float>(PaddingHorizontal());
    size.y += static_cast<float>(PaddingVertical());
  }
  return size;
}

Vector2 LoopScrollerView::GetCellPosition(int x, int y, bool padding) const {
  float px = (TemplateWidth() + static_cast<float>(HorizontalSpacing())) * static_cast<float>(x);
  float py = -(TemplateHeight() + static_cast<float>(VerticalSpacing())) * static_cast<float>(y);
  if (padding) {
    const Corner corner = scrollLayoutInfo->startCorner;
    px += static_cast<float>(IsRightCorner(corner) ? PaddingRight() : PaddingLeft());
    py -= static_cast<float>(IsLowerCorner(corner) ? PaddingBottom() : PaddingTop());
  }
  return {MirrorX() * px, MirrorY() * py};
}

Vector2 LoopScrollerView::GetCellPosition(int index, const CellArea& area, Axis axis,
                                          bool padding) const {
  int x = 0;
  int y = 0;
  area.GetLocalPosition(index, axis, x, y);
  return GetCellPosition(x, y, padding);
}

Vector2 LoopScrollerView::GetAnchorByCorner(Corner corner) const {
  return {IsRightCorner(corner) ? 1.0f : 0.0f, IsLowerCorner(corner) ? 0.0f : 1.0f};
}

float LoopScrollerView::GetCellPositionByCol(float index, bool padding) const {
  float e = 0;
  if (padding) {
    e = static_cast<float>(IsRightCorner(scrollLayoutInfo->startCorner) ? PaddingRight()
                                                                        : PaddingLeft());
  }
  return MirrorX() * ((TemplateWidth() + static_cast<float>(HorizontalSpacing())) * index + e);
}

float LoopScrollerView::GetCellPositionByRow(float index, bool padding) const {
  float e = 0;
  if (padding) {
    e = static_cast<float>(IsLowerCorner(scrollLayoutInfo->startCorner) ? PaddingBottom()
                                                                        : PaddingTop());
  }
  return MirrorY() * (-(TemplateHeight() + static_cast<float>(VerticalSpacing())) * index - e);
}

int64_t LoopScrollerView::GlobalIndex(int x, int y, Axis axis) const {
  return axis == Axis::Vertical ? x + int64_t{y} * (curFullCell->GetX2() + 1)
                                : y + int64_t{x} * (curFullCell->GetY2() + 1);
}

// The whole content and the view

Vector2 LoopScrollerView::CalculateContenCenterOff(Vector2 r1, Vector2 r2) const {
  return {MirrorX() * (r1.x - r2.x) * 0.5f, MirrorY() * (r1.y - r2.y) * -0.5f};
}

Vector2 LoopScrollerView::CalculateContenCenterOff() const {
  return CalculateContenCenterOff(content ? content->GetSizeDelta() : Vector2{},
                                  contentBounds.size.XY());
}

void LoopScrollerView::UpdateContentBounds() {
  RefreshViewBounds();
  curFullCell = GetCellArea(mCount);
  const float sx = static_cast<float>(HorizontalSpacing());
  const float sy = static_cast<float>(VerticalSpacing());
  const float width = (TemplateWidth() + sx) * static_cast<float>(curFullCell->width) - sx +
                      static_cast<float>(PaddingHorizontal());
  const float height = (TemplateHeight() + sy) * static_cast<float>(curFullCell->height) - sy +
                       static_cast<float>(PaddingVertical());
  const Vector3 old = contentBounds.center;
  const Vector3 oldSize = contentBounds.size;
  if (width == oldSize.x && height == oldSize.y) return;
  contentBounds.size = {width, height, 0};
  // For a mirrored corner the old centre is negated with the rest, as it always has been.
  contentBounds.center = {MirrorX() * (old.x + (width - oldSize.x) / 2),
                          MirrorY() * (old.y - (height - oldSize.y) / 2), old.z};
}

Rect LoopScrollerView::GetMoveArea() const {
  const Rect area = core::RectUtils::CalculateChildCenterMoveArea(
      viewBounds.size.XY(), contentBounds.size.XY(), scrollLayoutInfo->startCorner);
  return Rect::MinMax({std::min(area.x, area.XMax()), std::min(area.y, area.YMax())},
                      {std::max(area.x, area.XMax()), std::max(area.y, area.YMax())});
}

Vector3 LoopScrollerView::GetMoveEndContentCenter() const {
  const Rect area = GetMoveArea();
  Vector3 center = contentBounds.center;
  center.x = std::clamp(center.x, area.x, area.XMax());
  center.y = std::clamp(center.y, area.y, area.YMax());
  return center;
}

Ref<CellArea> LoopScrollerView::GetViewCellRange() {
  const Vector3 ce = contentBounds.Extents();
  const Vector3 ve = viewBounds.Extents();
  const Vector3 cc = contentBounds.center;
  const Vector3 vc = viewBounds.center;
  int left = Whole(ce.x - ve.x + (vc.x - cc.x));
  int right = Whole(ce.x - ve.x + (cc.x - vc.x));
  int top = Whole(ce.y - ve.y + (cc.y - vc.y));
  int bottom = Whole(ce.y - ve.y + (vc.y - cc.y));

  const int sx = Whole(TemplateWidth() + static_cast<float>(HorizontalSpacing()));
  const int sy = Whole(TemplateHeight() + static_cast<float>(VerticalSpacing()));
  left = Cells(left, PaddingLeft(), sx);
  right = Cells(right, PaddingRight(), sx);
  top = Cells(top, PaddingTop(), sy);
  bottom = Cells(bottom, PaddingBottom(), sy);
  if (IsRightCorner(scrollLayoutInfo->startCorner)) std::swap(left, right);
  if (IsLowerCorner(scrollLayoutInfo->startCorner)) std::swap(top, bottom);

  if (!curFullCell) {
    core::Log::Warning("[LoopScrollerView.GetViewCellRange] 又 null 啦！");
    curFullCell = GetCellArea(mCount);
  }
  const CellArea& full = *curFullCell;
  const auto corner = [](int64_t at) { return Whole(static_cast<double>(at)); };
  return New<CellArea>(corner(int64_t{full.GetX1()} + std::max(0, left)),
                       corner(int64_t{full.GetY1()} + std::max(0, top)),
                       corner(int64_t{full.GetX2()} - std::max(0, right)),
                       corner(int64_t{full.GetY2()} - std::max(0, bottom)));
}

// The update

void LoopScrollerView::OnUpdateView(ItemCreateType createType) {
  // A hook may have destroyed it.
  if (!Weak<LoopScrollerView>(this)) return;
  if (Postpone([createType](LoopScrollerView& self) { self.UpdateView(createType); })) return;
  ScrollerView::OnUpdateView(createType);
  ++updating_;
  try {
    UpdateCellList(createType);
    UpdateContenCenter();
  } catch (...) {
    --updating_;
    postponed_.clear();
    throw;
  }
  --updating_;
  RunPostponed();
}

void LoopScrollerView::Abandon(const std::vector<Weak<StageNode>>& nodes) {
  for (const Weak<StageNode>& node : nodes) templateSource->FreeObject(node);
  itemList.clear();
  curViewCell = nullptr;
}

void LoopScrollerView::UpdateCellList(ItemCreateType createType) {
  const Weak<LoopScrollerView> self(this);
  const Axis axis = GetExtendAxis();
  const bool horizontal = axis == Axis::Horizontal;
  const Ref<CellArea> range = GetViewCellRange();
  const Ref<CellArea> old = curViewCell;
  std::vector<Weak<StageNode>> shown;
  try {
    if (old && HasCells(*old)) {
      for (size_t i = 0; i < itemList.size(); ++i) {
        int x = 0;
        int y = 0;
        old->GetGlobalPosition(static_cast<int>(i), horizontal, x, y);
        const int64_t index = GlobalIndex(x, y, axis);
        // A cell that something else destroyed leaves too, and is made again below.
        const bool alive = itemList[i] && !itemList[i]->IsDoomed();
        if (alive && range->Comprise(x, y) && index < mCount) continue;
        const Weak<StageNode> node = std::exchange(itemList[i], nullptr);
        templateSource->FreeObject(node);
        OnRemoveItem(static_cast<int>(index));
        if (!self) return;
      }
    }

    const Weak<RectTransform> cell =
        templateSource->GetTemplate() ? templateSource->GetTemplate()->GetRectTransform() : nullptr;
    const Vector2 size = cell ? core::RectTransformExtensions::GetRectSize(*cell) : Vector2{};
    const Vector2 anchor = GetAnchorByCorner(scrollLayoutInfo->startCorner);
    const int count = HasCells(*range) ? range->Count() : 0;
    for (int i = 0; i < count; ++i) {
      int x = 0;
      int y = 0;
      range->GetGlobalPosition(i, horizontal, x, y);
      const int64_t global = GlobalIndex(x, y, axis);
      if (global >= mCount) break;
      const int index = static_cast<int>(global);
      if (old && old->Comprise(x, y)) {
        const auto at = static_cast<size_t>(old->GlobalPositionToLocalIndex(x, y, horizontal));
        if (at < itemList.size() && itemList[at]) {
          shown.push_back(std::exchange(itemList[at], nullptr));
          continue;
        }
      }
      const Weak<StageNode> node = templateSource->GetObject(content, {});
      if (!node) Throw(ErrorKind::InvalidOperation, "LoopScrollerView has no template");
      shown.push_back(node);
      node->SetName(fmt::format("Item_{}", index));
      const Weak<RectTransform> rect = node->GetRectTransform();
      rect->SetAnchorMin(anchor);
      rect->SetAnchorMax(anchor);
      rect->SetPivot(anchor);
      rect->SetSizeDelta(size);
      OnAddItem(index, node, createType);
      if (!self) return;
    }
  } catch (...) {
    // The cells that were shown are parked, and the next update announces every cell again.
    std::vector<Weak<StageNode>> all = std::move(shown);
    for (const Weak<StageNode>& node : itemList) {
      if (node) all.push_back(node);
    }
    Abandon(all);
    throw;
  }
  // A cell that a hook destroyed keeps its slot, so that the others keep their places.
  itemList = std::move(shown);
  curViewCell = range;
  UpdateCellLayout();
}

void LoopScrollerView::UpdateCellLayout() {
  if (!curViewCell) return;
  if (content) content->SetSizeDelta(GetCellContentSize(*curViewCell));
  const Axis axis = GetExtendAxis();
  for (size_t i = 0; i < itemList.size(); ++i) {
    if (const Weak<StageNode>& node = itemList[i]) {
      node->GetRectTransform()->SetAnchoredPosition(
          GetCellPosition(static_cast<int>(i), *curViewCell, axis, false));
    }
  }
}

void LoopScrollerView::UpdateContenCenter() {
  if (!content || !curViewCell) return;
  const Vector2 off = CalculateContenCenterOff();
  Vector2 position = GetCellPosition(curViewCell->GetX1(), curViewCell->GetY1(), true) + off +
                     contentBounds.center.XY();
  switch (scrollLayoutInfo->childAlignment) {
    case TextAnchor::UpperCenter:
    case TextAnchor::LowerCenter:
      position.x = 0;
      break;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleRight:
      position.y = 0;
      break;
    case TextAnchor::MiddleCenter:
      position = {};
      break;
    default:
      break;
  }
  content->SetAnchoredPosition(position);
}

// Motion

void LoopScrollerView::SetContentAnchoredPosition(Vector2 position, ItemCreateType createType) {
  position = Restricted(position);
  if (movementType == MovementType::Clamped) {
    const Rect area = GetMoveArea();
    position.x = std::clamp(position.x, area.x, area.XMax());
    position.y = std::clamp(position.y, area.y, area.YMax());
  }
  MoveCenter(position, createType);
}

void LoopScrollerView::ValidateContentCenter(ItemCreateType createType, bool lerp) {
  const Vector3 end = GetMoveEndContentCenter();
  const Vector3 center = contentBounds.center;
  if (Vector3::Distance(center, end) > elasticity && lerp) {
    contentBounds.center = center + (end - center) * scalar::Clamp01(elasticity);
  } else {
    contentBounds.center = end;
    dragRun = false;
  }
  OnUpdateView(createType);
}

bool LoopScrollerView::checkExeed(Vector2 position, bool& isFront) const {
  isFront = false;
  const Rect area = GetMoveArea();
  bool beyond = position.x < area.x;
  if (position.x > area.XMax()) {
    beyond = true;
    isFront = true;
  }
  if (position.y < area.y) {
    isFront = true;
    return true;
  }
  return position.y > area.YMax() || beyond;
}

bool LoopScrollerView::AtFront() const {
  bool isFront = false;
  return checkExeed(contentBounds.center.XY(), isFront) && isFront;
}

bool LoopScrollerView::AtBack() const {
  bool isFront = false;
  return checkExeed(contentBounds.center.XY(), isFront) && !isFront;
}

int LoopScrollerView::CheckToEdge() const {
  const GridLayoutType type = scrollLayoutInfo->layoutType;
  if (type != GridLayoutType::Horizontal && type != GridLayoutType::Vertical &&
      type != GridLayoutType::Grid) {
    return 0;
  }
  const Rect area = GetMoveArea();
  const Vector3 center = contentBounds.center;
  int edges = 0;
  if (type != GridLayoutType::Vertical) {
    if (center.x >= area.XMax()) edges |= static_cast<int>(Edge::Left);
    if (center.x <= area.x) edges |= static_cast<int>(Edge::Right);
  }
  if (type != GridLayoutType::Horizontal) {
    if (center.y <= area.y) edges |= static_cast<int>(Edge::Top);
    if (center.y >= area.YMax()) edges |= static_cast<int>(Edge::Bottom);
  }
  return edges;
}

void LoopScrollerView::Update() {
  const int axis = GetHorizontal() ? 0 : 1;
  const int startState = moveState;
  bool isFront = false;
  if (dragging) {
    momentum = contentBounds.center[axis] - oldPoint;
    oldPoint = contentBounds.center[axis];
    moveState = 1;
    time = 0;
    return;
  }
  if (moveState == 1) {
    if (checkExeed(contentBounds.center.XY(), isFront)) {
      moveState = 0;
      return;
    }
    const float throw_ = momentum / inertiaCoeffecient;
    target = contentBounds.center + (axis == 0 ? Vector3{throw_, 0, 0} : Vector3{0, throw_, 0});
    moveState = 2;
  }
  if (moveState == 2) {
    const Vector3 center = contentBounds.center;
    if (Vector3::Distance(center, target) > 1) {
      SetContentAnchoredPosition(center.XY() + (target - center).XY() * scalar::Clamp01(elasticity),
                                 ItemCreateType::Wheel);
      if (checkExeed(contentBounds.center.XY(), isFront) && ++time >= kFramesBeyondLimit) {
        moveState = 0;
      }
    } else {
      moveState = 0;
    }
  } else if (moveState != 0) {
    moveState = 0;
  }
  if (startState == 0 && movementType == MovementType::Elastic) {
    if (dragRun) {
      ValidateContentCenter(ItemCreateType::Wheel, true);
    } else {
      oldPoint = contentBounds.center[axis];
    }
  }
}

// The Lua-bound scroller

void LuaportLoopScrollerView::Bind(const Ref<lua::LuaTable>& table) {
  mLuaScrollView = table;
  mLuaAddItem = table ? table->Get<Ref<lua::LuaFunction>>("AddItem") : nullptr;
  mLuaRemoveItem = table ? table->Get<Ref<lua::LuaFunction>>("RemoveItem") : nullptr;
}

void LuaportLoopScrollerView::OnDestroy() {
  LoopScrollerView::OnDestroy();
  Bind(nullptr);
}

void LuaportLoopScrollerView::OnAddItem(int index, const Weak<StageNode>& node,
                                        ItemCreateType createType) {
  LoopScrollerView::OnAddItem(index, node, createType);
  if (const Ref<lua::LuaFunction> add = mLuaAddItem; add && add->IsAlive()) {
    add->Invoke(mLuaScrollView, index, node, static_cast<int>(createType));
  }
}

void LuaportLoopScrollerView::OnRemoveItem(int index) {
  LoopScrollerView::OnRemoveItem(index);
  if (const Ref<lua::LuaFunction> remove = mLuaRemoveItem; remove && remove->IsAlive()) {
    remove->Invoke(mLuaScrollView, index);
  }
}

// Descriptions

void LoopScrollerView::Describe(TypeBuilder<LoopScrollerView>& type) {
  type.Field("mFixedCountRow", &Self::mFixedCountRow).Transient().Hidden();
  type.Field("mFixedCountCol", &Self::mFixedCountCol).Transient().Hidden();
  type.Field("mCount", &Self::mCount).Transient().Hidden();
  type.Field("itemList", &Self::itemList).Transient().Hidden();
  type.Field("curViewCell", &Self::curViewCell).Transient().Hidden();
  type.Field("curFullCell", &Self::curFullCell).Transient().Hidden();
  type.Field("previewCount", &Self::previewCount).Hidden();
  type.Field("LineIndex", &Self::LineIndex).Hidden();
  type.Field("templateSource", &Self::templateSource).Hidden();
  type.Field("scrollLayoutInfo", &Self::scrollLayoutInfo).Hidden();
  type.Field("momentum", &Self::momentum).Transient().Hidden();
  type.Field("oldPoint", &Self::oldPoint).Transient().Hidden();
  type.Field("moveState", &Self::moveState).Transient().Hidden();
  type.Field("target", &Self::target).Transient().Hidden();
  type.Field("time", &Self::time).Transient().Hidden();
  type.Property("Count", &Self::GetCount, &Self::SetCountProperty)
      .Transient()
      .Method("SetCount", &Self::SetCount)
      .Method("SetCountWithStartIndex", &Self::SetCountWithStartIndex)
      .Method("SetLineIndex", &Self::SetLineIndex)
      .Method("StopMove", &Self::StopMove)
      .Method("CheckToEdge", &Self::CheckToEdge)
      .Property("MovementType", &Self::GetMovementType, &Self::SetMovementType)
      .Transient()
      .Method("OnClearItem", &Self::OnClearItem)
      .Method("Dispose", &Self::Dispose)
      .Method("GetConstraintCount", &Self::GetConstraintCount)
      .Method("GetColumnCount", &Self::GetColumnCount)
      .Method("GetRowCount", &Self::GetRowCount)
      .Method("ResetFixedCount", &Self::ResetFixedCount)
      .Method("GetContentSizeByCount", &Self::GetContentSizeByCount)
      .Method("GetCellContentSize", &Self::GetCellContentSize)
      .Method("GetExtendAxis", &Self::GetExtendAxis)
      .Method("GetCellPosition", Overload<int, int, bool>(&Self::GetCellPosition))
      .Method("GetCellPosition", Overload<int, const CellArea&, Axis, bool>(&Self::GetCellPosition))
      .Method("GetAnchorByCorner", &Self::GetAnchorByCorner)
      .Property("TemplateWidth", &Self::TemplateWidth)
      .Property("TemplateHeight", &Self::TemplateHeight)
      .Property("HorizontalSpacing", &Self::HorizontalSpacing)
      .Property("VerticalSpacing", &Self::VerticalSpacing)
      .Property("ConstraintCount", &Self::ConstraintCount)
      .Property("PaddingHorizontal", &Self::PaddingHorizontal)
      .Property("PaddingVertical", &Self::PaddingVertical)
      .Property("PaddingLeft", &Self::PaddingLeft)
      .Property("PaddingRight", &Self::PaddingRight)
      .Property("PaddingTop", &Self::PaddingTop)
      .Property("PaddingBottom", &Self::PaddingBottom)
      .Property("fixedCountRow", [](const Self& self) { return self.mFixedCountRow; })
      .Property("fixedCountCol", [](const Self& self) { return self.mFixedCountCol; });
}

void LuaportLoopScrollerView::Describe(TypeBuilder<LuaportLoopScrollerView>& type) {
  type.Method("Bind", &Self::Bind);
}

}  // namespace ostrel::ui
