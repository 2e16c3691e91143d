/*
 * Looks up shown items and measures the viewport and the content. Lookups by item index treat
 * mItemList as an unbroken run of rising indexes and subtract the front item's index, so whoever
 * changes the list must keep it gapless and in order. The content size comes from the position
 * manager when a scroll bar is supported, and otherwise from the shown items alone. Refreshing and
 * window updates call UpdateContentSize after they change the list, so that the container follows
 * it.
 */
#include <algorithm>

#include "ui/list/list_view.h"

// What a list view tells of its shown items, its viewport and its content.
namespace ostrel::ui {

// Queries.

Weak<LoopListViewItem> LoopListView::GetShownItemByIndex(int index) const {
  if (index < 0 || index >= GetShownItemCount()) return nullptr;
  return mItemList[index];
}

Weak<LoopListViewItem> LoopListView::GetShownItemByIndexWithoutCheck(int index) const {
  if (index < 0 || index >= GetShownItemCount())
    throw Error(ErrorKind::IndexOutOfRange, "no shown item " + std::to_string(index));
  return mItemList[index];
}

Weak<LoopListViewItem> LoopListView::GetShownItemByItemIndex(int itemIndex) const {
  if (mItemList.empty()) return nullptr;
  const int first = mItemList.front()->mItemIndex;
  if (itemIndex < first || itemIndex > mItemList.back()->mItemIndex) return nullptr;
  // With items 7 to 11 shown, item index 9 is at place 9 - 7 = 2.
  return GetShownItemByIndex(itemIndex - first);
}

Weak<LoopListViewItem> LoopListView::GetShownItemNearestItemIndex(int itemIndex) const {
  if (mItemList.empty()) return nullptr;
  if (itemIndex < mItemList.front()->mItemIndex) return mItemList.front();
  if (itemIndex > mItemList.back()->mItemIndex) return mItemList.back();
  return GetShownItemByItemIndex(itemIndex);
}

int LoopListView::GetIndexInShownItemList(const Weak<LoopListViewItem>& item) const {
  if (!item) return -1;
  const auto found = std::find(mItemList.begin(), mItemList.end(), item);
  return found == mItemList.end() ? -1 : static_cast<int>(found - mItemList.begin());
}

void LoopListView::DoActionForEachShownItem(const ItemAction& action, const Value& param) {
  if (!action) return;
  // The loop runs over a copy, so an action may add or recycle shown items without upsetting it.
  const std::vector<Weak<LoopListViewItem>> items = mItemList;
  for (const Weak<LoopListViewItem>& item : items) action(item, param);
}

float LoopListView::GetViewPortWidth() const {
  return mViewPortRectTransform ? mViewPortRectTransform->GetRect().width : 0;
}

float LoopListView::GetViewPortHeight() const {
  return mViewPortRectTransform ? mViewPortRectTransform->GetRect().height : 0;
}

float LoopListView::GetItemPos(int itemIndex) {
  return mItemPosMgr ? mItemPosMgr->GetItemPos(itemIndex) : 0;
}

void LoopListView::GetPlusItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos) {
  index = 0;
  itemPos = 0;
  if (mItemPosMgr) mItemPosMgr->GetItemIndexAndPosAtGivenPos(pos, index, itemPos);
}

Vector3 LoopListView::GetItemCornerPosInViewPort(const Weak<LoopListViewItem>& item,
                                                 ItemCornerEnum corner) {
  return CornerInViewPort(*item, static_cast<int>(corner));
}

Vector3 LoopListView::CornerInViewPort(LoopListViewItem& item, int corner) const {
  const RectTransform::Corners corners = item.GetCachedRectTransform()->GetWorldCorners();
  // Viewport space makes the result comparable with mViewPortRectLocalCorners, as the window
  // update needs.
  return mViewPortRectTransform->InverseTransformPoint(corners[corner]);
}

float LoopListView::GetContentPanelSize() {
  if (mSupportScrollBar) {
    const float total = mItemPosMgr ? mItemPosMgr->GetTotalSize() : 0;
    // Each recorded size includes the padding after its item, so the last one is taken off: three
    // items of 100 with padding 10 total 330 and give 320. A total of zero stays zero.
    const float size = total > 0 ? total - mLastItemPadding : 0;
    return std::max(size, 0.f);
  }
  float size = 0;
  for (size_t i = 0; i < mItemList.size(); ++i) {
    size += mItemList[i]->GetItemSize();
    // Padding counts only between items, none after the last.
    if (i + 1 < mItemList.size()) size += mItemList[i]->mPadding;
  }
  return size;
}

void LoopListView::UpdateContentSize() {
  const float size = GetContentPanelSize();
  const Rect rect = mContainerTrans->GetRect();
  if (mIsVertList) {
    if (rect.height != size)
      mContainerTrans->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size);
  } else if (rect.width != size) {
    mContainerTrans->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size);
  }
}

}  // namespace ostrel::ui
