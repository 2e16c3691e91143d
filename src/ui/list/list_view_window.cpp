#include <algorithm>
#include <cmath>

#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "ui/list/list_view.h"
#include "ui/list/list_view_operation.h"

// How a list view keeps its window of shown items filled: it hands items out and takes them back,
// steps the window along the viewport, lays the items out and moves to an item.
namespace ostrel::ui {
namespace {

using Arrange = ListItemArrangeType;

constexpr int kMostSteps = 9998;

/// Which way the list runs along its axis: +1 where the coordinate grows with the index.
float Forward(Arrange type) {
  return type == Arrange::BottomToTop || type == Arrange::LeftToRight ? 1.f : -1.f;
}

/// The corners (0 bottom-left, 1 top-left, 2 top-right) whose place along the arrangement's axis
/// is the edge of a rectangle toward the list's start (lead) and toward its end (trail).
struct Edges {
  int lead;
  int trail;
  bool isVertical;

  float Along(Vector3 corner) const { return isVertical ? corner.y : corner.x; }
};

Edges EdgesOf(Arrange type) {
  switch (type) {
    case Arrange::TopToBottom:
      return {1, 0, true};
    case Arrange::BottomToTop:
      return {0, 1, true};
    case Arrange::LeftToRight:
      return {1, 2, false};
    case Arrange::RightToLeft:
      return {2, 1, false};
  }
  return {1, 0, true};
}

}  // namespace

// Handing out and recycling.

Weak<LoopListViewItem> LoopListView::GetNewItemByIndex(int index, ItemCreateType createType) {
  if ((mSupportScrollBar && index < 0) || (mItemTotalCount > 0 && index >= mItemTotalCount))
    return nullptr;
  const Weak<LoopListViewItem> item = InHook(
      [&] { return mOnGetItemByIndex ? mOnGetItemByIndex(Weak(this), index) : GetNewItem(index); });
  CheckAlive();
  if (!item) return nullptr;
  item->GetNode()->SetName(std::to_string(index));
  item->mItemIndex = index;
  item->mItemCreatedCheckFrameCount = mListUpdateCheckFrameCount;
  if (item->mUserIntData1 < 0) {
    const int dataIndex = GetShowedIndex(index);
    item->mUserIntData1 = dataIndex;
    try {
      InHook([&] { OnAddItem(dataIndex, item->GetNode(), createType); });
    } catch (...) {
      // The item goes back to its pool, so that a failing hook loses no node.
      if (item) RecycleItemTmpSilently(item);
      throw;
    }
    CheckAlive();
    if (!item) return nullptr;
  }
  return item;
}

void LoopListView::RecycleItemTmpSilently(const Weak<LoopListViewItem>& item) {
  if (ItemPool* pool = FindPool(item->mItemBlueprintName)) pool->RecycleItem(item);
}

void LoopListView::RecycleItemTmp(const Weak<LoopListViewItem>& item) {
  if (!item || item->mItemBlueprintName.empty()) return;
  ItemPool* pool = FindPool(item->mItemBlueprintName);
  if (!pool) return;
  InHook([&] { OnRemoveItem(item->mUserIntData1, item->GetNode()); });
  CheckAlive();
  if (item) pool->RecycleItem(item);
}

void LoopListView::RecycleAllItem() {
  std::vector<Weak<LoopListViewItem>> items = std::move(mItemList);
  mItemList.clear();
  for (const Weak<LoopListViewItem>& item : items) RecycleItemTmp(item);
}

void LoopListView::ClearAllTmpRecycledItem() {
  for (const auto& pool : mItemPoolList) pool->ClearTmpRecycledItem();
}

void LoopListView::DropDeadItems() {
  std::erase_if(mItemList, [](const Weak<LoopListViewItem>& item) { return !item; });
}

void LoopListView::OnAddItem(int /*dataIndex*/, const Weak<StageNode>& /*node*/,
                             ItemCreateType /*createType*/) {}

void LoopListView::OnRemoveItem(int /*dataIndex*/, const Weak<StageNode>& /*node*/) {}

Weak<LoopListViewItem> LoopListView::GetNewItem(int /*index*/) {
  if (mItemPoolList.empty()) return nullptr;
  return NewListViewItem(mItemPoolList.front()->GetBlueprintName());
}

// The window update.

Vector3 LoopListView::ContentPosition() const { return mContainerTrans->GetAnchoredPosition3D(); }

void LoopListView::SetContentAxis(float value) {
  Vector3 position = ContentPosition();
  (mIsVertList ? position.y : position.x) = value;
  mContainerTrans->SetAnchoredPosition3D(position);
}

void LoopListView::PlaceAlong(LoopListViewItem& item, float along) const {
  const Vector3 position = mIsVertList ? Vector3{item.mStartPosOffset, along, 0}
                                       : Vector3{along, item.mStartPosOffset, 0};
  item.GetCachedRectTransform()->SetAnchoredPosition3D(position);
}

void LoopListView::SetSizeOf(LoopListViewItem& item) {
  SetItemSize(item.mItemIndex, item.GetItemSize(), item.mPadding);
}

void LoopListView::SetItemSize(int itemIndex, float size, float padding) {
  mItemPosMgr->SetItemSize(itemIndex, size + padding);
  if (itemIndex >= mLastItemIndex) {
    mLastItemIndex = itemIndex;
    mLastItemPadding = padding;
  }
}

void LoopListView::StopScrollRect() {
  if (mScrollRect) mScrollRect->StopMovement();
}

void LoopListView::UpdateListView(float distanceForRecycle0, float distanceForRecycle1,
                                  float distanceForNew0, float distanceForNew1,
                                  ItemCreateType createType) {
  OSTREL_LIST_OPERATION_(UpdateListView(distanceForRecycle0, distanceForRecycle1, distanceForNew0,
                                        distanceForNew1, createType))
  if (!mListViewInited) return;
  ++mListUpdateCheckFrameCount;
  for (int steps = 0;;) {
    const bool changed =
        mIsVertList ? UpdateForVertList(distanceForRecycle0, distanceForRecycle1, distanceForNew0,
                                        distanceForNew1, createType)
                    : UpdateForHorizontalList(distanceForRecycle0, distanceForRecycle1,
                                              distanceForNew0, distanceForNew1, createType);
    if (!changed) break;
    if (mIsVertList) {
      if (const auto changedSize = onContentSizeChanged) InHook([&] { changedSize(); });
      CheckAlive();
    }
    if (++steps >= kMostSteps) {
      Console::LogError(std::string(mIsVertList ? "UpdateListView Vertical while loop "
                                                : "UpdateListView  Horizontal while loop ") +
                        std::to_string(kMostSteps + 1) + " times! something is wrong!");
      break;
    }
  }
});
}

bool LoopListView::UpdateForVertList(float rec0, float rec1, float new0, float new1,
                                     ItemCreateType type) {
  return UpdateStep(rec0, rec1, new0, new1, type);
}

bool LoopListView::UpdateForHorizontalList(float rec0, float rec1, float new0, float new1,
                                           ItemCreateType type) {
  return UpdateStep(rec0, rec1, new0, new1, type);
}

float LoopListView::LeadEdge(LoopListViewItem& item) const {
  const Edges edges = EdgesOf(mArrangeType);
  return edges.Along(CornerInViewPort(item, edges.lead));
}

float LoopListView::TrailEdge(LoopListViewItem& item) const {
  const Edges edges = EdgesOf(mArrangeType);
  return edges.Along(CornerInViewPort(item, edges.trail));
}

float LoopListView::ViewLeadEdge() const {
  const Edges edges = EdgesOf(mArrangeType);
  return edges.Along(mViewPortRectLocalCorners[edges.lead]);
}

float LoopListView::ViewTrailEdge() const {
  const Edges edges = EdgesOf(mArrangeType);
  return edges.Along(mViewPortRectLocalCorners[edges.trail]);
}

float LoopListView::Beyond(float from, float to) const {
  // How far `to` lies past `from` in the list's forward direction; negation is exact.
  return Forward(mArrangeType) > 0 ? to - from : from - to;
}

bool LoopListView::UpdateStep(float rec0, float rec1, float new0, float new1, ItemCreateType type) {
  DropDeadItems();
  const float forward = Forward(mArrangeType);
  if (mItemTotalCount == 0) {
    if (!mItemList.empty()) RecycleAllItem();
    return false;
  }
  if (mItemList.empty()) {
    const float axis = AxisOf(ContentPosition());
    const float scrolled = forward > 0 ? -std::min(axis, 0.f) : std::max(axis, 0.f);
    int index = 0;
    float place = scrolled;
    if (mSupportScrollBar) mItemPosMgr->GetItemIndexAndPosAtGivenPos(scrolled, index, place);
    const Weak<LoopListViewItem> item = GetNewItemByIndex(index, type);
    if (!item) return false;
    if (mSupportScrollBar) SetSizeOf(*item);
    mItemList.push_back(item);
    PlaceAlong(*item, forward > 0 ? place : -place);
    UpdateContentSize();
    return true;
  }

  const Weak<LoopListViewItem> first = mItemList.front();
  const bool fresh = first->mItemCreatedCheckFrameCount == mListUpdateCheckFrameCount;
  if (!mIsDragging && !fresh && Beyond(TrailEdge(*first), ViewLeadEdge()) > rec0) {
    mItemList.erase(mItemList.begin());
    RecycleItemTmp(first);
    if (!mSupportScrollBar) {
      UpdateContentSize();
      CheckIfNeedUpdataItemPos();
    }
    return true;
  }
  const Weak<LoopListViewItem> last = mItemList.back();
  const bool lastFresh = last->mItemCreatedCheckFrameCount == mListUpdateCheckFrameCount;
  if (!mIsDragging && !lastFresh && Beyond(ViewTrailEdge(), LeadEdge(*last)) > rec1) {
    mItemList.pop_back();
    RecycleItemTmp(last);
    if (!mSupportScrollBar) {
      UpdateContentSize();
      CheckIfNeedUpdataItemPos();
    }
    return true;
  }

  const bool keepsReadyIndex = mArrangeType == Arrange::BottomToTop;
  if (Beyond(ViewTrailEdge(), TrailEdge(*last)) < new1) {
    if (last->mItemIndex > mCurReadyMaxItemIndex) {
      mCurReadyMaxItemIndex = last->mItemIndex;
      mNeedCheckNextMaxItem = true;
    }
    const int next = last->mItemIndex + 1;
    if (next <= mCurReadyMaxItemIndex || mNeedCheckNextMaxItem) {
      const Weak<LoopListViewItem> item = GetNewItemByIndex(next, type);
      if (!item) {
        mNeedCheckNextMaxItem = false;
        if (!keepsReadyIndex) mCurReadyMaxItemIndex = last->mItemIndex;
        CheckIfNeedUpdataItemPos();
      } else {
        if (mSupportScrollBar) SetSizeOf(*item);
        mItemList.push_back(item);
        const float along = AxisOf(last->GetCachedRectTransform()->GetAnchoredPosition3D());
        PlaceAlong(*item, along + forward * last->GetItemSize() + forward * last->mPadding);
        UpdateContentSize();
        CheckIfNeedUpdataItemPos();
        mCurReadyMaxItemIndex = std::max(mCurReadyMaxItemIndex, next);
        return true;
      }
    }
  }

  const Weak<LoopListViewItem> head = mItemList.front();
  if (Beyond(LeadEdge(*head), ViewLeadEdge()) < new0) {
    if (head->mItemIndex < mCurReadyMinItemIndex) {
      mCurReadyMinItemIndex = head->mItemIndex;
      mNeedCheckNextMinItem = true;
    }
    const int previous = head->mItemIndex - 1;
    if (previous < 0 && mArrangeType == Arrange::TopToBottom) return false;
    if (previous >= mCurReadyMinItemIndex || mNeedCheckNextMinItem) {
      const Weak<LoopListViewItem> item = GetNewItemByIndex(previous, type);
      if (!item) {
        mNeedCheckNextMinItem = false;
        if (!keepsReadyIndex) mCurReadyMinItemIndex = head->mItemIndex;
        return false;
      }
      if (mSupportScrollBar) SetSizeOf(*item);
      mItemList.insert(mItemList.begin(), item);
      const float along = AxisOf(head->GetCachedRectTransform()->GetAnchoredPosition3D());
      PlaceAlong(*item, along - forward * item->GetItemSize() - forward * item->mPadding);
      UpdateContentSize();
      CheckIfNeedUpdataItemPos();
      mCurReadyMinItemIndex = std::min(mCurReadyMinItemIndex, previous);
      return true;
    }
  }
  return false;
}

LoopListView::Extent LoopListView::ExtentOf(LoopListViewItem& item) const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return {-item.GetTopY(), -item.GetBottomY()};
    case Arrange::BottomToTop:
      return {item.GetBottomY(), item.GetTopY()};
    case Arrange::LeftToRight:
      return {item.GetLeftX(), item.GetRightX()};
    case Arrange::RightToLeft:
      return {-item.GetRightX(), -item.GetLeftX()};
  }
  return {0, 0};
}

void LoopListView::CheckIfNeedUpdataItemPos() {
  if (mItemList.empty()) return;
  const float size = GetContentPanelSize();
  LoopListViewItem& first = *mItemList.front();
  LoopListViewItem& last = *mItemList.back();
  const float start = ExtentOf(first).start;
  const float end = ExtentOf(last).end;
  if (start < 0 || (first.mItemIndex == mCurReadyMinItemIndex && start != 0) || end > size ||
      (last.mItemIndex == mCurReadyMaxItemIndex && end != size))
    UpdateAllShownItemsPos();
}

void LoopListView::UpdateAllShownItemsPos() {
  if (mItemList.empty()) return;
  const Vector3 content = ContentPosition();
  const float dt = Time::DeltaTime();
  const Vector2 moved{content.x - mLastFrameContainerPos.x, content.y - mLastFrameContainerPos.y};
  // A frame without time has no speed to measure.
  mAdjustedVec = dt > 0 ? moved / dt : Vector2{};
  const float forward = Forward(mArrangeType);
  float start = 0;
  if (mSupportScrollBar) {
    start = mItemPosMgr->GetItemPos(mItemList.front()->mItemIndex);
    if (forward < 0) start = -start;
  }
  const float remembered =
      AxisOf(mItemList.front()->GetCachedRectTransform()->GetAnchoredPosition3D());
  float along = start;
  for (const Weak<LoopListViewItem>& item : mItemList) {
    PlaceAlong(*item, along);
    along = along + forward * item->GetItemSize() + forward * item->mPadding;
  }
  const float delta = start - remembered;
  if (delta != 0) SetContentAxis(AxisOf(ContentPosition()) - delta);
  if (mIsDragging && mPointerEventData && mScrollRect) {
    mScrollRect->OnBeginDrag(*mPointerEventData);
    mScrollRect->RebuildAfterLayout();
    mScrollRect->velocity = mAdjustedVec;
    mNeedAdjustVec = true;
  }
}

float LoopListView::Scrolled() const { return -Forward(mArrangeType) * AxisOf(ContentPosition()); }

float LoopListView::EndOfScroll() {
  return std::max(GetContentPanelSize() - GetViewPortSize(), 0.f);
}

bool LoopListView::IsAtEnd() {
  // Only the bookkeeping of a scroll bar has sizes that the items shown can correct.
  if (!mSupportScrollBar || mIsDragging || mItemTotalCount <= 0) return false;
  const float end = EndOfScroll();
  return end > 0 && Scrolled() >= end;
}

void LoopListView::StayAtEnd() {
  // Each round measures the items that the last one brought into view, so that there are no more
  // rounds than items.
  for (int round = 0; round < mItemTotalCount; ++round) {
    const float end = EndOfScroll();
    if (Scrolled() >= end) return;
    SetContentAxis(-Forward(mArrangeType) * end);
    UpdateListView(mDistanceForRecycle0, mDistanceForRecycle1, mDistanceForNew0, mDistanceForNew1,
                   ItemCreateType::Wheel);
  }
}

void LoopListView::MovePanelToItemIndex(int itemIndex, float offset, ItemCreateType createType) {
  OSTREL_LIST_OPERATION_(MovePanelToItemIndex(itemIndex, offset, createType))
  if (!mListViewInited) return;
  StopScrollRect();
  ClearSnapData();
  if (mItemTotalCount == 0) return;
  if (itemIndex < 0 && mItemTotalCount >= 0) return;
  if (mItemTotalCount > 0 && itemIndex >= mItemTotalCount) itemIndex = mItemTotalCount - 1;
  offset = std::min(std::max(offset, 0.f), GetViewPortSize());
  const Vector3 c = ContentPosition();
  float along = 0;
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      along = -std::max(c.y, 0.f) - offset;
      break;
    case Arrange::BottomToTop:
      along = offset - std::min(c.y, 0.f);
      break;
    case Arrange::LeftToRight:
      along = offset - std::min(c.x, 0.f);
      break;
    case Arrange::RightToLeft:
      along = -std::max(c.x, 0.f) - offset;
      break;
  }
  RecycleAllItem();
  const Weak<LoopListViewItem> item = GetNewItemByIndex(itemIndex, createType);
  if (!item) {
    ClearAllTmpRecycledItem();
    return;
  }
  PlaceAlong(*item, along);
  if (mSupportScrollBar) SetSizeOf(*item);
  mItemList.push_back(item);
  UpdateContentSize();
  const float size = GetViewPortSize();
  UpdateListView(size + 100, size + 100, size, size, createType);
  AdjustPanelPos();
  ClearAllTmpRecycledItem();
});
}

void LoopListView::AdjustPanelPos() {
  DropDeadItems();
  if (mItemList.empty()) return;
  UpdateAllShownItemsPos();
  const float contentSize = GetContentPanelSize();
  const float viewSize = GetViewPortSize();
  LoopListViewItem& first = *mItemList.front();
  if (contentSize <= viewSize || Beyond(ViewLeadEdge(), LeadEdge(first)) > 0) {
    SetContentAxis(0);
    PlaceAlong(first, 0);
    UpdateAllShownItemsPos();
    return;
  }
  const float d = -Beyond(ViewTrailEdge(), TrailEdge(*mItemList.back()));
  if (d > 0) {
    const float along = AxisOf(first.GetCachedRectTransform()->GetAnchoredPosition3D());
    PlaceAlong(first, along + Forward(mArrangeType) * d);
    UpdateAllShownItemsPos();
  }
}

}  // namespace ostrel::ui
