#include "ui/list/list_view.h"

#include "engine/canvas/widgets/slider.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "ui/list/list_view_operation.h"
#include "ui/relays/click_event_listener.h"

// The list view's set-up and counts, its drags and its frame, and its description. The other
// parts are in list_view_*.cpp, each a step of the list's work.
namespace ostrel::ui {

using Arrange = ListItemArrangeType;

bool LoopListView::Defer(std::function<void()> action) {
  if (hooks_ == 0) return false;
  deferred_.push_back(std::move(action));
  return true;
}

void LoopListView::RunDeferred() {
  while (!deferred_.empty() && !isDestoryed) {
    std::function<void()> action = std::move(deferred_.front());
    deferred_.erase(deferred_.begin());
    action();
  }
  deferred_.clear();
}

void LoopListView::CheckAlive() const {
  if (isDestoryed || !mContainerTrans) throw Abandoned{};
}

// Set-up and counts.

void LoopListView::InitListView(int itemTotalCount, bool moveToBottom,
                                const OnGetItemByIndex& onGetItemByIndex,
                                const Ref<LoopListViewInitParam>& initParam) {
  OSTREL_LIST_OPERATION_(InitListView(itemTotalCount, moveToBottom, onGetItemByIndex, initParam))
  if (initParam) {
    mDistanceForRecycle0 = initParam->distanceForRecycle0;
    mDistanceForNew0 = initParam->distanceForNew0;
    mDistanceForRecycle1 = initParam->distanceForRecycle1;
    mDistanceForNew1 = initParam->distanceForNew1;
    mSmoothDumpRate = initParam->smoothDumpRate;
    mSnapFinishThreshold = initParam->snapFinishThreshold;
    mSnapVecThreshold = initParam->snapVecThreshold;
    mItemDefaultWithPaddingSize = initParam->itemDefaultWithPaddingSize;
  }
  mScrollRect = GetNode()->GetComponent<ScrollRect>();
  if (!mScrollRect) {
    Console::LogError("ListView Init Failed! ScrollRect component not found!");
    return;
  }
  if (mDistanceForRecycle0 <= mDistanceForNew0)
    Console::LogError("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
  if (mDistanceForRecycle1 <= mDistanceForNew1)
    Console::LogError("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
  ClearSnapData();
  mItemPosMgr = std::make_unique<ItemPosMgr>(mItemDefaultWithPaddingSize);
  // A second initialisation with the same count changes no count, so size the new one now.
  if (mSupportScrollBar && mItemTotalCount > 0) mItemPosMgr->SetItemMaxCount(mItemTotalCount);
  mScrollRectTransform = mScrollRect->GetRectTransform();
  mContainerTrans = mScrollRect->content;
  mViewPortRectTransform = mScrollRect->GetViewRect();
  using Visibility = ScrollRect::ScrollbarVisibility;
  if (mScrollRect->horizontalScrollbarVisibility == Visibility::AutoHideAndExpandViewport &&
      mScrollRect->GetHorizontalScrollbar())
    Console::LogError(
        "ScrollRect.horizontalScrollbarVisibility cannot be set to AutoHideAndExpandViewport");
  if (mScrollRect->verticalScrollbarVisibility == Visibility::AutoHideAndExpandViewport &&
      mScrollRect->GetVerticalScrollbar())
    Console::LogError(
        "ScrollRect.verticalScrollbarVisibility cannot be set to AutoHideAndExpandViewport");
  mIsVertList = mArrangeType == Arrange::TopToBottom || mArrangeType == Arrange::BottomToTop;
  mScrollRect->horizontal = !mIsVertList;
  mScrollRect->vertical = mIsVertList;
  AttachScrollBarListener();
  if (!mContainerTrans) {
    Console::LogError("ListView Init Failed! ScrollRect component not found!");
    return;
  }
  AdjustPivot(*mViewPortRectTransform);
  AdjustContainerPivot(*mContainerTrans);
  AdjustAnchor(*mContainerTrans);
  for (const Ref<ItemBlueprintConfData>& data : mItemBlueprintDataList) {
    if (data && data->itemBlueprint) {
      if (const auto rect = data->itemBlueprint->GetRectTransform()) {
        AdjustPivot(*rect);
        AdjustAnchor(*rect);
      }
    }
    InitTemplate(data);
  }
  mOnGetItemByIndex = onGetItemByIndex;
  if (mListViewInited)
    Console::LogError("LoopListView2.InitListView method can be called only once.");
  mListViewInited = true;
  ResetListView(true);
  SetListItemCount(itemTotalCount, !moveToBottom, moveToBottom, true);
});
}

void LoopListView::AttachScrollBarListener() {
  if (mScrollBarClickEventListener) {
    mScrollBarClickEventListener->SetPointerUpHandler(nullptr);
    mScrollBarClickEventListener->SetPointerDownHandler(nullptr);
    mScrollBarClickEventListener = nullptr;
  }
  const Weak<Scrollbar> bar =
      mIsVertList ? mScrollRect->GetVerticalScrollbar() : mScrollRect->GetHorizontalScrollbar();
  if (!bar) return;
  mScrollBarClickEventListener = ClickEventListener::Get(bar->GetNode());
  mScrollBarClickEventListener->SetPointerUpHandler(Bind(this, &Self::OnPointerUpInScrollBar));
  mScrollBarClickEventListener->SetPointerDownHandler(Bind(this, &Self::OnPointerDownInScrollBar));
}

void LoopListView::AdjustPivot(RectTransform& rect) const {
  Vector2 pivot = rect.GetPivot();
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      pivot.y = 1;
      break;
    case Arrange::BottomToTop:
      pivot.y = 0;
      break;
    case Arrange::LeftToRight:
      pivot.x = 0;
      break;
    case Arrange::RightToLeft:
      pivot.x = 1;
      break;
  }
  rect.SetPivot(pivot);
}

void LoopListView::AdjustContainerPivot(RectTransform& rect) const { AdjustPivot(rect); }

void LoopListView::AdjustAnchor(RectTransform& rect) const {
  Vector2 min = rect.GetAnchorMin();
  Vector2 max = rect.GetAnchorMax();
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      min.y = max.y = 1;
      break;
    case Arrange::BottomToTop:
      min.y = max.y = 0;
      break;
    case Arrange::LeftToRight:
      min.x = max.x = 0;
      break;
    case Arrange::RightToLeft:
      min.x = max.x = 1;
      break;
  }
  rect.SetAnchorMin(min);
  rect.SetAnchorMax(max);
}

void LoopListView::SetListItemCount(int itemCount, bool resetPos, bool moveToBottom,
                                    bool destroyOnCountZero) {
  OSTREL_LIST_OPERATION_(SetListItemCount(itemCount, resetPos, moveToBottom, destroyOnCountZero))
  if (!mListViewInited || itemCount == mItemTotalCount) return;
  ClearSnapData();
  mItemTotalCount = itemCount;
  if (itemCount < 0) mSupportScrollBar = false;
  mItemPosMgr->SetItemMaxCount(mSupportScrollBar ? itemCount : 0);
  if (itemCount == 0) {
    if (destroyOnCountZero) {
      mNeedCheckNextMaxItem = mNeedCheckNextMinItem = false;
      mCurReadyMaxItemIndex = mCurReadyMinItemIndex = 0;
      RecycleAllItem();
      for (const auto& pool : mItemPoolList) pool->DestroyAllItem();
    } else {
      RecycleAllItem();
    }
    UpdateContentSize();
  } else {
    if (mCurReadyMaxItemIndex >= itemCount) mCurReadyMaxItemIndex = itemCount - 1;
    mLeftSnapUpdateExtraCount = 1;
    mNeedCheckNextMaxItem = mNeedCheckNextMinItem = true;
    if (moveToBottom) {
      MovePanelToItemIndex(itemCount - 1, 0, ItemCreateType::CountChange);
    } else if (resetPos) {
      MovePanelToItemIndex(0, 0, ItemCreateType::CountChange);
    } else if (!mItemList.empty() && mItemList.back()->mItemIndex > itemCount - 1) {
      MovePanelToItemIndex(itemCount - 1, 0, ItemCreateType::CountChange);
    } else if (!mItemList.empty()) {
      UpdateContentSize();
      UpdateAllShownItemsPos();
    } else {
      MovePanelToItemIndex(0, 0, ItemCreateType::CountChange);
    }
  }
  if (const auto changed = onCountChanged; !changed.IsEmpty()) changed();
});
}

void LoopListView::SetCountAndDataCount(int count, int dataCount, bool resetPos, bool moveToBottom,
                                        bool destroyOnCountZero) {
  mDataCount = dataCount;
  if (mListViewInited) {
    SetListItemCount(count, resetPos, moveToBottom, destroyOnCountZero);
  } else {
    InitListView(count, moveToBottom, nullptr, nullptr);
  }
}

void LoopListView::SetCount(int count) {
  if (mListViewInited) {
    SetListItemCount(count, true, false, true);
  } else {
    InitListView(count, false, nullptr, nullptr);
  }
}

void LoopListView::SetSupportScrollBar(bool support) {
  mSupportScrollBar = support;
  // The bookkeeping has to cover the count that was set while it was off.
  if (support && mItemPosMgr && mItemTotalCount > 0) mItemPosMgr->SetItemMaxCount(mItemTotalCount);
}

int LoopListView::GetShowedIndex(int index) const {
  if (mDataCount == 0) return index;
  if (index >= 0) return index % mDataCount;
  // A negative data count makes no sense and is taken as it is; at the least integer the sum
  // leaves the range of an int, and wraps.
  const auto sum =
      static_cast<unsigned>(mDataCount) + static_cast<unsigned>((index + 1) % mDataCount);
  return static_cast<int>(sum - 1);
}

void LoopListView::ResetListView(bool resetPos) {
  mViewPortRectLocalCorners = mViewPortRectTransform->GetLocalCorners();
  if (resetPos) mContainerTrans->SetAnchoredPosition3D(Vector3{});
  RaiseSnapCheckCount();
}

// Dragging and the frame.

void LoopListView::CachePointerEvent(const PointerEventData& event) {
  if (!mPointerEventData) mPointerEventData = New<PointerEventData>();
  mPointerEventData->button = event.button;
  mPointerEventData->position = event.position;
  mPointerEventData->pointerPressRaycast = event.pointerPressRaycast;
  mPointerEventData->pointerCurrentRaycast = event.pointerCurrentRaycast;
}

void LoopListView::OnBeginDrag(PointerEventData& event) {
  if (!event.IsLeftButton()) return;
  mIsDragging = true;
  CachePointerEvent(event);
  ClearSnapData();
  if (const auto action = onBeginDragAction) action();
}

void LoopListView::OnDrag(PointerEventData& event) {
  if (!event.IsLeftButton() || !mIsDragging) return;
  CachePointerEvent(event);
  if (const auto action = onDragingAction) action();
}

void LoopListView::OnEndDrag(PointerEventData& event) {
  if (!event.IsLeftButton()) return;
  mIsDragging = false;
  mPointerEventData = nullptr;
  if (const auto action = onEndDragAction) action();
  RaiseSnapCheckCount();
}

void LoopListView::OnPointerDownInScrollBar(const Weak<StageNode>& /*node*/) { ClearSnapData(); }

void LoopListView::OnPointerUpInScrollBar(const Weak<StageNode>& /*node*/) {
  RaiseSnapCheckCount();
}

void LoopListView::Update() {
  if (!mListViewInited) return;
  OSTREL_LIST_OPERATION_(Update())
  if (!mContainerTrans) return;
  {
    if (mNeedAdjustVec) {
      mNeedAdjustVec = false;
      Vector2& velocity = mScrollRect->velocity;
      const float along = mIsVertList ? velocity.y * mAdjustedVec.y : velocity.x * mAdjustedVec.x;
      if (along > 0) velocity = mAdjustedVec;
    }
    if (mSupportScrollBar) mItemPosMgr->Update(false);
    UpdateSnapMove(false);
    const bool wasAtEnd = IsAtEnd();
    UpdateListView(mDistanceForRecycle0, mDistanceForRecycle1, mDistanceForNew0, mDistanceForNew1,
                   ItemCreateType::Wheel);
    if (wasAtEnd) StayAtEnd();
    ClearAllTmpRecycledItem();
    mLastFrameContainerPos = ContentPosition();
  }
});
}

void LoopListViewInitParam::Describe(TypeBuilder<LoopListViewInitParam>& type) {
  type.Constructor<>()
      .StaticMethod("CopyDefaultInitParam", &CopyDefaultInitParam)
      .Field("distanceForRecycle0", &Self::distanceForRecycle0)
      .Field("distanceForNew0", &Self::distanceForNew0)
      .Field("distanceForRecycle1", &Self::distanceForRecycle1)
      .Field("distanceForNew1", &Self::distanceForNew1)
      .Field("smoothDumpRate", &Self::smoothDumpRate)
      .Field("snapFinishThreshold", &Self::snapFinishThreshold)
      .Field("snapVecThreshold", &Self::snapVecThreshold)
      .Field("itemDefaultWithPaddingSize", &Self::itemDefaultWithPaddingSize);
}

void SnapData::Describe(TypeBuilder<SnapData>& type) {
  type.Constructor<>()
      .Field("snapStatus", &Self::snapStatus)
      .Field("snapTargetIndex", &Self::snapTargetIndex)
      .Field("targetSnapVal", &Self::targetSnapVal)
      .Field("curSnapVal", &Self::curSnapVal)
      .Field("isForceSnapTo", &Self::isForceSnapTo)
      .Field("isTempTarget", &Self::isTempTarget)
      .Field("tempTargetIndex", &Self::tempTargetIndex)
      .Field("moveMaxAbsVec", &Self::moveMaxAbsVec)
      .Method("Clear", &Self::Clear);
}

void LoopListView::Describe(TypeBuilder<LoopListView>& type) {
  // What the scene sets; Lua reaches these through the properties.
  type.Field("mItemBlueprintDataList", &Self::mItemBlueprintDataList).Hidden();
  type.Field("mArrangeType", &Self::mArrangeType).Hidden();
  type.Field("mItemDefaultWithPaddingSize", &Self::mItemDefaultWithPaddingSize).Hidden();
  type.Field("mDistanceForRecycle0", &Self::mDistanceForRecycle0).Hidden();
  type.Field("mDistanceForNew0", &Self::mDistanceForNew0).Hidden();
  type.Field("mDistanceForRecycle1", &Self::mDistanceForRecycle1).Hidden();
  type.Field("mDistanceForNew1", &Self::mDistanceForNew1).Hidden();
  type.Field("mSupportScrollBar", &Self::mSupportScrollBar).Hidden();
  type.Field("sortItem", &Self::sortItem).Hidden();
  type.Field("mSmoothDumpRate", &Self::mSmoothDumpRate).Hidden();
  type.Field("mSnapFinishThreshold", &Self::mSnapFinishThreshold).Hidden();
  type.Field("mSnapVecThreshold", &Self::mSnapVecThreshold).Hidden();
  type.Field("mSnapMoveDefaultMaxAbsVec", &Self::mSnapMoveDefaultMaxAbsVec).Hidden();
  type.Field("mItemSnapEnable", &Self::mItemSnapEnable).Hidden();
  type.Field("mViewPortSnapPivot", &Self::mViewPortSnapPivot).Hidden();
  type.Field("mItemSnapPivot", &Self::mItemSnapPivot).Hidden();
  type.Field("snapOneWhenDrag", &Self::snapOneWhenDrag).Hidden();
  type.Field("mRecoveryType", &Self::mRecoveryType).Hidden();
  type.Field("mDataCount", &Self::mDataCount).Hidden();
  type.Field("onContentSizeChanged", &Self::onContentSizeChanged).Hidden();
  type.Field("onBeginDragAction", &Self::onBeginDragAction)
      .Field("onDragingAction", &Self::onDragingAction)
      .Field("onEndDragAction", &Self::onEndDragAction)
      .Field("onSnapItemFinished", &Self::onSnapItemFinished)
      .Field("onSnapNearestChanged", &Self::onSnapNearestChanged)
      .Field("onCountChanged", &Self::onCountChanged)
      .Method("AddContentSizeChanged", &Self::AddContentSizeChanged)
      .Method("GetItemBlueprintConfData", &Self::GetItemBlueprintConfData)
      .Method("OnItemBlueprintChanged", &Self::OnItemBlueprintChanged)
      .Method("InitListView", &Self::InitListView)
      .Defaults(OnGetItemByIndex(), Ref<LoopListViewInitParam>())
      .Method("SetCountAndDataCount", &Self::SetCountAndDataCount)
      .Method("AddSnapNearestChangedListener", &Self::AddSnapNearestChangedListener)
      .Method("RemoveSnapNearestChangedListener", &Self::RemoveSnapNearestChangedListener)
      .Method("ResetListView", &Self::ResetListView)
      .Method("SetListItemCount", &Self::SetListItemCount)
      .Defaults(true, false, true)
      .Method("GetShownItemByItemIndex", &Self::GetShownItemByItemIndex)
      .Method("GetShownItemNearestItemIndex", &Self::GetShownItemNearestItemIndex)
      .Method("GetShownItemByIndex", &Self::GetShownItemByIndex)
      .Method("GetShownItemByIndexWithoutCheck", &Self::GetShownItemByIndexWithoutCheck)
      .Method("GetIndexInShownItemList", &Self::GetIndexInShownItemList)
      .Method("DoActionForEachShownItem", &Self::DoActionForEachShownItem)
      .Method("NewListViewItem", &Self::NewListViewItem)
      .Method("OnItemSizeChanged", &Self::OnItemSizeChanged)
      .Method("RefreshItemByItemIndex", &Self::RefreshItemByItemIndex)
      .Method("FinishSnapImmediately", &Self::FinishSnapImmediately)
      .Method("MovePanelToItemIndex",
              static_cast<void (Self::*)(int, float)>(&Self::MovePanelToItemIndex))
      .Method("RefreshAllShownItem", &Self::RefreshAllShownItem)
      .Method("RefreshAllShownItemWithFirstIndex", &Self::RefreshAllShownItemWithFirstIndex)
      .Method("RefreshAllShownItemWithFirstIndexAndPos",
              &Self::RefreshAllShownItemWithFirstIndexAndPos)
      .Method("AddTemplate", &Self::AddTemplate)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnEndDrag", &Self::OnEndDrag)
      .Method("OnDrag", &Self::OnDrag)
      .Method("GetItemCornerPosInViewPort", &Self::GetItemCornerPosInViewPort)
      .Method("UpdateAllShownItemSnapData", &Self::UpdateAllShownItemSnapData)
      .Method("ClearSnapData", &Self::ClearSnapData)
      .Method("SetSnapTargetItemIndex", &Self::SetSnapTargetItemIndex)
      .Defaults(0.f)
      .Method("ForceSnapUpdateCheck", &Self::ForceSnapUpdateCheck)
      .Method("UpdateListView", &Self::UpdateListView)
      .Property("ArrangeType", &Self::GetArrangeType, &Self::SetArrangeType)
      .Property("IsVertList", &Self::GetIsVertList)
      .Property("ItemTotalCount", &Self::GetItemTotalCount)
      .Property("ContainerTrans", &Self::GetContainerTrans)
      .Property("ScrollRect", &Self::GetScrollRect)
      .Property("IsDragging", &Self::GetIsDragging)
      .Property("ItemSnapEnable", &Self::GetItemSnapEnable, &Self::SetItemSnapEnable)
      .Property("SupportScrollBar", &Self::GetSupportScrollBar, &Self::SetSupportScrollBar)
      .Property("SnapMoveDefaultMaxAbsVec", &Self::GetSnapMoveDefaultMaxAbsVec,
                &Self::SetSnapMoveDefaultMaxAbsVec)
      .Property("DataCount", &Self::GetDataCount, &Self::SetDataCount)
      .Property("Count", &Self::GetCount, &Self::SetCount)
      .Property("ShownItemCount", &Self::GetShownItemCount)
      .Property("ViewPortSize", &Self::GetViewPortSize)
      .Property("ViewPortWidth", &Self::GetViewPortWidth)
      .Property("ViewPortHeight", &Self::GetViewPortHeight)
      .Property("CurSnapNearestItemIndex", &Self::GetCurSnapNearestItemIndex);
}

}  // namespace ostrel::ui
