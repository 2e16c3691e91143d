/*
 * Supplies the parts a looping list is built from: the item component that reports its edges, a
 * pool that reuses the items of one template, and the bookkeeping of item sizes and positions. An
 * item leaves a pool through GetItem, returns through RecycleItem to a temporary list, and is
 * hidden only when ClearTmpRecycledItem moves it to the pooled list. Sizes are held in groups of
 * 100; a change updates totals at once but only marks start positions as dirty. Queries by index
 * or position bring those starts up to date before they read them.
 */
#include "ui/list/list_view_item.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "reflect/type_builder.h"
#include "ui/list/list_view.h"

namespace ostrel::ui {

Weak<RectTransform> LoopListViewItem::GetCachedRectTransform() const {
  // The handle is weak, so it is fetched again if the transform it named is gone.
  if (!mCachedRectTransform) mCachedRectTransform = GetRectTransform();
  return mCachedRectTransform;
}

ListItemArrangeType LoopListViewItem::Arrangement() const {
  // An item without a list is measured as if it were in a top-to-bottom one.
  return mParentListView ? mParentListView->GetArrangeType() : ListItemArrangeType::TopToBottom;
}

float LoopListViewItem::GetItemSize() const {
  const Rect rect = GetCachedRectTransform()->GetRect();
  const ListItemArrangeType type = Arrangement();
  const bool vertical =
      type == ListItemArrangeType::TopToBottom || type == ListItemArrangeType::BottomToTop;
  return vertical ? rect.height : rect.width;
}

// The anchored position is the edge where the item begins: the top in a top-to-bottom list, the
// bottom in a bottom-to-top one. In the latter an item at y 100 with height 40 has its top at 140.
float LoopListViewItem::GetTopY() const {
  const auto rect = GetCachedRectTransform();
  switch (Arrangement()) {
    case ListItemArrangeType::TopToBottom:
      return rect->GetAnchoredPosition3D().y;
    case ListItemArrangeType::BottomToTop:
      return rect->GetAnchoredPosition3D().y + rect->GetRect().height;
    default:
      return 0;
  }
}

float LoopListViewItem::GetBottomY() const {
  const auto rect = GetCachedRectTransform();
  switch (Arrangement()) {
    case ListItemArrangeType::BottomToTop:
      return rect->GetAnchoredPosition3D().y;
    case ListItemArrangeType::TopToBottom:
      // Down is negative: an item at y -100 with height 40 ends at -140.
      return rect->GetAnchoredPosition3D().y - rect->GetRect().height;
    default:
      return 0;
  }
}

float LoopListViewItem::GetLeftX() const {
  const auto rect = GetCachedRectTransform();
  switch (Arrangement()) {
    case ListItemArrangeType::LeftToRight:
      return rect->GetAnchoredPosition3D().x;
    case ListItemArrangeType::RightToLeft:
      // In a right-to-left list x is the right edge, so an item at x -50 with width 30 has its
      // left edge at -80.
      return rect->GetAnchoredPosition3D().x - rect->GetRect().width;
    default:
      return 0;
  }
}

float LoopListViewItem::GetRightX() const {
  const auto rect = GetCachedRectTransform();
  switch (Arrangement()) {
    case ListItemArrangeType::RightToLeft:
      return rect->GetAnchoredPosition3D().x;
    case ListItemArrangeType::LeftToRight:
      return rect->GetAnchoredPosition3D().x + rect->GetRect().width;
    default:
      return 0;
  }
}

// The pool of one template.

void ItemPool::Init(const Ref<StageNode>& blueprint, float padding, float startPosOffset,
                    int createCount, const Weak<RectTransform>& parent, RecoveryType recoveryType) {
  mBlueprintObj = blueprint;
  mBlueprintName = blueprint->GetName();
  mPadding = padding;
  mStartPosOffset = startPosOffset;
  mInitCreateCount = createCount;
  mItemParent = parent;
  mRecoveryType = recoveryType;
  // The settings above must be in place before the loop, because CreateItem and Hide read them.
  // The template itself is switched off and serves only to be copied.
  blueprint->SetActive(false);
  for (int i = 0; i < mInitCreateCount; ++i) RecycleItemReal(CreateItem());
}

Weak<LoopListViewItem> ItemPool::CreateItem() {
  const Weak<StageNode> node = Instantiate(*mBlueprintObj, mItemParent);
  // The copy is made from a template that Init switched off, so it has to be switched on.
  node->SetActive(true);
  const Weak<RectTransform> rect = node->GetRectTransform();
  rect->SetLocalScale(Vector3::One());
  rect->SetAnchoredPosition3D(Vector3{});
  rect->SetLocalEulerAngles(Vector3{});
  Weak<LoopListViewItem> item = node->GetOrAddComponent<LoopListViewItem>();
  item->mItemBlueprintName = mBlueprintName;
  item->mStartPosOffset = mStartPosOffset;
  // The counter is shared by all pools, so a lower number means an older item, whichever pool made
  // it.
  item->sort = sortId++;
  return item;
}

Weak<LoopListViewItem> ItemPool::GetItem() {
  // The id belongs to the handing out and not to the node: an item that is reused gets a new one
  // each time.
  ++CUR_ITEM_ID_COUNT;
  Weak<LoopListViewItem> item;
  // Items that a script destroyed are dropped on the way.
  for (auto* list : {&mTmpPooledItemList, &mPooledItemList}) {
    while (!item && !list->empty()) {
      item = list->back();
      list->pop_back();
    }
    if (item) break;
  }
  if (item) {
    Show(*item);
  } else {
    item = CreateItem();
  }
  // CreateItem does not set the padding, so new and reused items both get it here.
  item->mPadding = mPadding;
  item->mItemId = CUR_ITEM_ID_COUNT;
  return item;
}

// The item is not hidden yet, so a GetItem before the next ClearTmpRecycledItem can take it back
// without a flicker.
void ItemPool::RecycleItem(const Weak<LoopListViewItem>& item) {
  item->mItemIndex = -1;
  item->mUserIntData1 = -1;
  mTmpPooledItemList.push_back(item);
}

void ItemPool::RecycleItemReal(const Weak<LoopListViewItem>& item) {
  item->mItemIndex = -1;
  Hide(*item);
  mPooledItemList.push_back(item);
}

void ItemPool::ClearTmpRecycledItem(const OnRemove& onRemove) {
  // The callback may recycle more; take the list first.
  std::vector<Weak<LoopListViewItem>> items = std::move(mTmpPooledItemList);
  mTmpPooledItemList.clear();
  for (const Weak<LoopListViewItem>& item : items) {
    if (!item) continue;
    if (onRemove) onRemove(item->mItemIndex, item->GetNode());
    // Checked again because the callback may have destroyed the item.
    if (item) RecycleItemReal(item);
  }
}

// Clearing the temporary list first runs the callback for its items and moves them to the pooled
// list, so one loop destroys both kinds. Items now in use are not in the pool and are left alone.
void ItemPool::DestroyAllItem(const OnRemove& onRemove) {
  ClearTmpRecycledItem(onRemove);
  std::vector<Weak<LoopListViewItem>> items = std::move(mPooledItemList);
  mPooledItemList.clear();
  for (const Weak<LoopListViewItem>& item : items) {
    if (item) StageObject::DestroyImmediate(item->GetNode());
  }
}

void ItemPool::Sort() {
  const auto bySortDescending = [](const Weak<LoopListViewItem>& a,
                                   const Weak<LoopListViewItem>& b) {
    // GetItem takes from the end, hence the descending order: 7, 3, 5 becomes 7, 5, 3 and 3 is
    // reused first. Destroyed items count as -1, below any real number, so they gather at the end
    // and GetItem drops them.
    return (a ? a->sort : -1) > (b ? b->sort : -1);
  };
  // Only the list that GetItem would draw from next is sorted.
  if (!mTmpPooledItemList.empty()) {
    std::stable_sort(mTmpPooledItemList.begin(), mTmpPooledItemList.end(), bySortDescending);
  } else if (!mPooledItemList.empty()) {
    std::stable_sort(mPooledItemList.begin(), mPooledItemList.end(), bySortDescending);
  }
}

// Handles of destroyed items may be among them, so callers must check each one.
std::vector<Weak<LoopListViewItem>> ItemPool::Items() const {
  std::vector<Weak<LoopListViewItem>> items = mTmpPooledItemList;
  items.insert(items.end(), mPooledItemList.begin(), mPooledItemList.end());
  return items;
}

void ItemPool::Hide(LoopListViewItem& item) const {
  switch (mRecoveryType) {
    case RecoveryType::ChangeActive:
      item.GetNode()->SetActive(false);
      break;
    case RecoveryType::Move:
      item.GetTransform()->SetLocalPosition(HidePoint);
      break;
    case RecoveryType::Scale:
      item.GetTransform()->SetLocalScale(HideScale);
      break;
  }
}

void ItemPool::Show(LoopListViewItem& item) const {
  switch (mRecoveryType) {
    case RecoveryType::ChangeActive:
      item.GetNode()->SetActive(true);
      break;
    // The item stays at HidePoint until its user places it.
    case RecoveryType::Move:
      break;
    case RecoveryType::Scale:
      item.GetTransform()->SetLocalScale(mBlueprintObj->GetTransform()->GetLocalScale());
      break;
  }
}

// Size bookkeeping.

ItemSizeGroup::ItemSizeGroup(int index, float defaultSize)
    : groupIndex(index), mItemDefaultSize(defaultSize) {
  Init();
}

// With a default of 20 the group starts at a size of 2000 and is dirty from index 0. With a
// default of 0 every start is already right at 0, so the group begins clean.
void ItemSizeGroup::Init() {
  itemSizeArray.fill(0);
  if (mItemDefaultSize != 0) itemSizeArray.fill(mItemDefaultSize);
  itemStartPosArray.fill(0);
  itemCount = kCount;
  groupSize = mItemDefaultSize * kCount;
  mDirtyBeginIndex = mItemDefaultSize != 0 ? 0 : kCount;
}

// Takes an index within the group, 0 to 99, and does not check it. With every size at 20, setting
// index 2 to 50 returns 30, adds 30 to the group and makes it dirty from 2.
float ItemSizeGroup::SetItemSize(int index, float size) {
  const float old = itemSizeArray[index];
  if (old == size) return 0;
  itemSizeArray[index] = size;
  mDirtyBeginIndex = std::min(mDirtyBeginIndex, index);
  const float change = size - old;
  groupSize += change;
  return change;
}

void ItemSizeGroup::SetItemCount(int count) {
  if (itemCount == count) return;
  itemCount = count;
  // Sizes beyond the count stay in the array, so they count again if the group grows back.
  RecalcGroupSize();
}

void ItemSizeGroup::RecalcGroupSize() {
  groupSize = 0;
  for (int i = 0; i < itemCount; ++i) groupSize += itemSizeArray[i];
}

// A binary search that needs up-to-date starts. Both ends of an item match, so on a shared edge
// the item tested first wins: with three items of 20, position 20 gives index 1 and so does 40. A
// position before the first item or after the last gives -1.
int ItemSizeGroup::GetItemIndexByPos(float pos) const {
  if (itemCount == 0) return -1;
  int low = 0;
  int high = itemCount - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const float start = itemStartPosArray[mid];
    const float end = start + itemSizeArray[mid];
    if (start <= pos && pos <= end) return mid;
    if (pos <= end) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return -1;
}

void ItemSizeGroup::UpdateAllItemStartPos() {
  if (!IsDirty()) return;
  // Each start is built from the one before it, and the start of index 0 is always 0, so the work
  // begins at 1 at the earliest.
  for (int i = std::max(mDirtyBeginIndex, 1); i < itemCount; ++i) {
    itemStartPosArray[i] = itemStartPosArray[i - 1] + itemSizeArray[i - 1];
  }
  // Storing the count, and not 100, makes indexes added later count as dirty.
  mDirtyBeginIndex = itemCount;
}

// Groups that survive keep their sizes and new ones take the default. For 250 items there are 3
// groups, the last with 50; for 200 there are 2, both full, as the rest of 0 stands for a full
// last group.
void ItemPosMgr::SetItemMaxCount(int maxCount) {
  const int rest = maxCount % ITEM_MAX_COUNT_PER_GROUP;
  const int groups = maxCount / ITEM_MAX_COUNT_PER_GROUP + (rest > 0 ? 1 : 0);
  const int lastCount = rest > 0 ? rest : ITEM_MAX_COUNT_PER_GROUP;
  mDirtyBeginIndex = 0;
  totalSize = 0;
  if (static_cast<int>(mItemSizeGroupList.size()) > groups) {
    mItemSizeGroupList.resize(groups);
  }
  while (static_cast<int>(mItemSizeGroupList.size()) < groups) {
    const int index = static_cast<int>(mItemSizeGroupList.size());
    mItemSizeGroupList.push_back(std::make_unique<ItemSizeGroup>(index, itemDefaultSize));
  }
  if (mItemSizeGroupList.empty()) return;
  for (int i = 0; i < groups; ++i) {
    // A group that used to be last may now lie in the middle, so each one gets its count again.
    mItemSizeGroupList[i]->SetItemCount(i == groups - 1 ? lastCount : ITEM_MAX_COUNT_PER_GROUP);
  }
  for (const auto& group : mItemSizeGroupList) totalSize += group->groupSize;
}

void ItemPosMgr::SetItemSize(int itemIndex, float size) {
  const int group = itemIndex / ITEM_MAX_COUNT_PER_GROUP;
  // The sign needs its own test: -5 / 100 is 0 in C++, so the group number alone would let it
  // through.
  if (itemIndex < 0 || group >= GroupCount()) return;
  const float change =
      mItemSizeGroupList[group]->SetItemSize(itemIndex % ITEM_MAX_COUNT_PER_GROUP, size);
  if (change != 0) mDirtyBeginIndex = std::min(mDirtyBeginIndex, group);
  // The total is right at once, while the start positions wait for Update.
  totalSize += change;
}

// May do the work of all pending updates. An index outside the groups gives 0, the same as the
// first item.
float ItemPosMgr::GetItemPos(int itemIndex) {
  Update(true);
  const int group = itemIndex / ITEM_MAX_COUNT_PER_GROUP;
  if (itemIndex < 0 || group >= GroupCount()) return 0;
  return mItemSizeGroupList[group]->GetItemStartPos(itemIndex % ITEM_MAX_COUNT_PER_GROUP);
}

void ItemPosMgr::Update(bool updateAll) {
  const int count = GroupCount();
  if (count == 0 || mDirtyBeginIndex >= count) return;
  int processed = 0;
  for (int i = mDirtyBeginIndex; i < count; ++i) {
    // Advanced before the work, so that an early return leaves it at the first group still to do.
    // With 5 groups dirty from 1, a partial update handles 1 and 2 and leaves 3.
    ++mDirtyBeginIndex;
    ItemSizeGroup& group = *mItemSizeGroupList[i];
    group.UpdateAllItemStartPos();
    // Uses the end of the group before, which is why groups are handled in ascending order.
    group.groupStartPos = i == 0 ? 0 : mItemSizeGroupList[i - 1]->groupEndPos;
    group.groupEndPos = group.groupStartPos + group.groupSize;
    if (!updateAll && ++processed >= 2) return;
  }
}

// Searches the groups first and then the items of the one that was hit. With 300 items of 20,
// position 4530 falls in group 2, which starts at 4000; the remaining 530 falls in its item 26, so
// the result is index 226 at 4520.
void ItemPosMgr::GetItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos) {
  Update(true);
  index = 0;
  itemPos = 0;
  int low = 0;
  int high = GroupCount() - 1;
  const ItemSizeGroup* hit = nullptr;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const ItemSizeGroup& group = *mItemSizeGroupList[mid];
    if (group.groupStartPos <= pos && pos <= group.groupEndPos) {
      hit = &group;
      break;
    }
    if (pos <= group.groupEndPos) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  // A position outside the list leaves index and itemPos at 0, which callers cannot tell from a
  // hit on the first item.
  if (!hit) return;
  const int local = hit->GetItemIndexByPos(pos - hit->groupStartPos);
  if (local < 0) return;
  index = local + hit->groupIndex * ITEM_MAX_COUNT_PER_GROUP;
  itemPos = hit->GetItemStartPos(local);
}

void ItemBlueprintConfData::Describe(TypeBuilder<ItemBlueprintConfData>& type) {
  type.Constructor<>()
      .Field("itemBlueprint", &Self::itemBlueprint)
      .Field("padding", &Self::padding)
      .Field("initCreateCount", &Self::initCreateCount)
      .Field("startPosOffset", &Self::startPosOffset);
}

// Most members are registered twice, hidden under their own name and again without the leading m.
// Both names lead to the same member, so a write through either changes the one value.
void LoopListViewItem::Describe(TypeBuilder<LoopListViewItem>& type) {
  type.Field("mItemIndex", &Self::mItemIndex).Hidden();
  type.Field("mItemId", &Self::mItemId).Hidden();
  type.Field("mParentListView", &Self::mParentListView).Hidden().Transient();
  type.Field("mIsInitHandlerCalled", &Self::mIsInitHandlerCalled).Hidden();
  type.Field("mItemBlueprintName", &Self::mItemBlueprintName).Hidden();
  type.Field("mPadding", &Self::mPadding).Hidden();
  type.Field("mDistanceWithViewPortSnapCenter", &Self::mDistanceWithViewPortSnapCenter).Hidden();
  type.Field("mItemCreatedCheckFrameCount", &Self::mItemCreatedCheckFrameCount).Hidden();
  type.Field("mStartPosOffset", &Self::mStartPosOffset).Hidden();
  type.Field("sort", &Self::sort).Hidden();
  type.Field("mUserObjectData", &Self::mUserObjectData).Hidden().Transient();
  type.Field("mUserIntData1", &Self::mUserIntData1).Hidden();
  type.Field("mUserIntData2", &Self::mUserIntData2).Hidden();
  type.Field("mUserStringData1", &Self::mUserStringData1).Hidden();
  type.Field("mUserStringData2", &Self::mUserStringData2).Hidden();
  type.Field("ItemIndex", &Self::mItemIndex)
      .Transient()
      .Field("ItemId", &Self::mItemId)
      .Transient()
      .Field("ParentListView", &Self::mParentListView)
      .Transient()
      .Field("IsInitHandlerCalled", &Self::mIsInitHandlerCalled)
      .Transient()
      .Field("ItemBlueprintName", &Self::mItemBlueprintName)
      .Transient()
      .Field("Padding", &Self::mPadding)
      .Transient()
      .Field("DistanceWithViewPortSnapCenter", &Self::mDistanceWithViewPortSnapCenter)
      .Transient()
      .Field("ItemCreatedCheckFrameCount", &Self::mItemCreatedCheckFrameCount)
      .Transient()
      .Field("StartPosOffset", &Self::mStartPosOffset)
      .Transient()
      .Field("UserObjectData", &Self::mUserObjectData)
      .Transient()
      .Field("UserIntData1", &Self::mUserIntData1)
      .Transient()
      .Field("UserIntData2", &Self::mUserIntData2)
      .Transient()
      .Field("UserStringData1", &Self::mUserStringData1)
      .Transient()
      .Field("UserStringData2", &Self::mUserStringData2)
      .Transient()
      .Property("CachedRectTransform", &Self::GetCachedRectTransform)
      .Property("ItemSize", &Self::GetItemSize)
      .Property("ItemSizeWithPadding", &Self::GetItemSizeWithPadding)
      .Property("TopY", &Self::GetTopY)
      .Property("BottomY", &Self::GetBottomY)
      .Property("LeftX", &Self::GetLeftX)
      .Property("RightX", &Self::GetRightX);
}

}  // namespace ostrel::ui
