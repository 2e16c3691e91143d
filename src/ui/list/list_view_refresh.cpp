#include <algorithm>

#include "ui/list/list_view.h"
#include "ui/list/list_view_operation.h"

// How a list view hands out its shown items again.
namespace ostrel::ui {

// Refreshing.

void LoopListView::RefreshAllShownItem() {
  if (mItemList.empty()) return;
  RefreshAllShownItemWithFirstIndex(mItemList.front()->mItemIndex);
}

void LoopListView::RefreshAllShownItemWithFirstIndex(int firstItemIndex) {
  OSTREL_LIST_OPERATION_(RefreshAllShownItemWithFirstIndex(firstItemIndex))
  DropDeadItems();
  if (mItemList.empty()) return;
  const Vector3 position = mItemList.front()->GetCachedRectTransform()->GetAnchoredPosition3D();
  RefreshFrom(firstItemIndex, position, GetShownItemCount());
});
}

void LoopListView::RefreshFrom(int first, Vector3 position, int count) {
  RecycleAllItem();
  for (int i = 0; i < count; ++i) {
    const Weak<LoopListViewItem> item = GetNewItemByIndex(first + i, ItemCreateType::RefreshIndex);
    if (!item) break;
    AppendAt(item, position);
  }
  UpdateContentSize();
  UpdateAllShownItemsPos();
  ClearAllTmpRecycledItem();
}

void LoopListView::PlaceAt(LoopListViewItem& item, Vector3 position) const {
  item.GetCachedRectTransform()->SetAnchoredPosition3D(
      mIsVertList ? Vector3{item.mStartPosOffset, position.y, position.z}
                  : Vector3{position.x, item.mStartPosOffset, position.z});
}

void LoopListView::AppendAt(const Weak<LoopListViewItem>& item, Vector3 position) {
  PlaceAt(*item, position);
  if (mSupportScrollBar) SetSizeOf(*item);
  mItemList.push_back(item);
}

void LoopListView::RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Vector3 pos) {
  OSTREL_LIST_OPERATION_(RefreshAllShownItemWithFirstIndexAndPos(firstItemIndex, pos))
  if (!mListViewInited) return;
  RecycleAllItem();
  const Weak<LoopListViewItem> item =
      GetNewItemByIndex(firstItemIndex, ItemCreateType::RefreshIndex);
  if (!item) return;
  AppendAt(item, pos);
  UpdateContentSize();
  UpdateAllShownItemsPos();
  UpdateListView(mDistanceForRecycle0, mDistanceForRecycle1, mDistanceForNew0, mDistanceForNew1,
                 ItemCreateType::RefreshIndex);
  ClearAllTmpRecycledItem();
});
}

void LoopListView::RefreshItemByItemIndex(int itemIndex) {
  OSTREL_LIST_OPERATION_(RefreshItemByItemIndex(itemIndex))
  DropDeadItems();
  const Weak<LoopListViewItem> old = GetShownItemByItemIndex(itemIndex);
  if (!old) return;
  // Read before anything is recycled, so that each item goes to its pool once.
  const int place = GetIndexInShownItemList(old);
  const int first = mItemList.front()->mItemIndex;
  const Vector3 firstPosition =
      mItemList.front()->GetCachedRectTransform()->GetAnchoredPosition3D();
  const int count = GetShownItemCount();
  const Vector3 position = old->GetCachedRectTransform()->GetAnchoredPosition3D();
  mItemList.erase(mItemList.begin() + place);
  RecycleItemTmp(old);
  const Weak<LoopListViewItem> item = GetNewItemByIndex(itemIndex, ItemCreateType::RefreshIndex);
  if (!item) {
    RefreshFrom(first, firstPosition, count);
    return;
  }
  mItemList.insert(mItemList.begin() + std::min(place, GetShownItemCount()), item);
  PlaceAt(*item, position);
  OnItemSizeChanged(itemIndex);
  ClearAllTmpRecycledItem();
});
}

void LoopListView::OnItemSizeChanged(int itemIndex) {
  const Weak<LoopListViewItem> item = GetShownItemByItemIndex(itemIndex);
  if (!item) return;
  if (mSupportScrollBar) SetSizeOf(*item);
  UpdateContentSize();
  UpdateAllShownItemsPos();
}

}  // namespace ostrel::ui
