#include "ui/list/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/widgets/slider.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"
#include "ui/relays/click_event_listener.h"

namespace ostrel::ui {
namespace {

using resources::ResourceManager;
using Arrange = ListItemArrangeType;

constexpr int kMostSteps = 9998;

/// Thrown out of an operation whose list a hook has destroyed; the outermost operation ends there.
struct Abandoned {};

/// Which way the list runs along its axis: +1 where the coordinate grows with the index.
float Forward(Arrange type) {
  return type == Arrange::BottomToTop || type == Arrange::LeftToRight ? 1.f : -1.f;
}

}  // namespace

// An operation asked for from inside a hook is queued; the others run at once.
#define OSTREL_LIST_OPERATION_(call)       \
  if (Defer([=, self = Weak(this), this] { \
        if (self) call;                    \
      }))                                  \
    return;                                \
  Operate([&] {
bool LoopListView::Defer(std::function<void()> action) {
  if (hooks_ == 0) return false;
  deferred_.push_back(std::move(action));
  return true;
}

template <class F>
void LoopListView::Operate(F&& body) {
  ++busy_;
  try {
    body();
  } catch (const Abandoned&) {
    if (--busy_ > 0) throw;
    deferred_.clear();
    return;
  } catch (...) {
    if (--busy_ == 0) deferred_.clear();
    throw;
  }
  if (--busy_ == 0) RunDeferred();
}

void LoopListView::RunDeferred() {
  while (!deferred_.empty() && !isDestoryed) {
    std::function<void()> action = std::move(deferred_.front());
    deferred_.erase(deferred_.begin());
    action();
  }
  deferred_.clear();
}

template <class F>
auto LoopListView::InHook(F&& call) {
  ++hooks_;
  struct Leave {
    int& hooks;
    ~Leave() { --hooks; }
  } leave{hooks_};
  return call();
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
  return mDataCount + ((index + 1) % mDataCount) - 1;
}

void LoopListView::ResetListView(bool resetPos) {
  mViewPortRectLocalCorners = mViewPortRectTransform->GetLocalCorners();
  if (resetPos) mContainerTrans->SetAnchoredPosition3D(Vector3{});
  RaiseSnapCheckCount();
}

// Templates.

ItemPool* LoopListView::FindPool(const std::string& name) const {
  const auto found = mItemPoolDict.find(name);
  return found == mItemPoolDict.end() ? nullptr : found->second;
}

std::vector<const ItemPool*> LoopListView::Pools() const {
  std::vector<const ItemPool*> pools;
  for (const auto& pool : mItemPoolList) pools.push_back(pool.get());
  return pools;
}

void LoopListView::InitTemplate(const Ref<ItemBlueprintConfData>& data) {
  if (!data || !data->itemBlueprint) {
    Console::LogError("A item blueprint is null ");
    return;
  }
  const Ref<StageNode>& node = data->itemBlueprint;
  const std::string& name = node->GetName();
  if (FindPool(name)) {
    Console::LogError("A item blueprint with name " + name + " has existed!");
    return;
  }
  const Weak<RectTransform> rect = node->GetRectTransform();
  if (!rect) {
    Console::LogError("RectTransform component is not found in the blueprint " + name);
    return;
  }
  AdjustAnchor(*rect);
  AdjustPivot(*rect);
  node->GetOrAddComponent<LoopListViewItem>();
  auto pool = std::make_unique<ItemPool>();
  pool->Init(node, data->padding, data->startPosOffset, data->initCreateCount, mContainerTrans,
             mRecoveryType);
  mItemPoolDict[name] = pool.get();
  mItemPoolList.push_back(std::move(pool));
}

Ref<ItemBlueprintConfData> LoopListView::GetItemBlueprintConfData(
    const std::string& blueprintName) const {
  for (const Ref<ItemBlueprintConfData>& data : mItemBlueprintDataList) {
    if (!data || !data->itemBlueprint) {
      Console::LogError("A item blueprint is null ");
      continue;
    }
    if (data->itemBlueprint->GetName() == blueprintName) return data;
  }
  return nullptr;
}

void LoopListView::AddTemplate(const std::string& blueprintPath, float padding, int initCreateCount,
                               float startPosOffset, const Callback<void()>& completed) {
  const auto loaded = [self = Weak(this), padding, initCreateCount, startPosOffset, completed](
                          const Ref<StageObject>& asset, const std::string& bundlePath) {
    const Ref<StageNode> node =
        asset ? Ref<StageNode>(dynamic_cast<StageNode*>(asset.Get())) : Ref<StageNode>();
    if (node) {
      if (!self || self->isDestoryed) return;
      if (!self->GetItemBlueprintConfData(node->GetName())) {
        auto& bundles = self->addRefBundles;
        if (std::find(bundles.begin(), bundles.end(), bundlePath) == bundles.end()) {
          bundles.push_back(bundlePath);
          ResourceManager::Instance().AddRefCount(bundlePath, node->GetName());
        }
        const auto data = New<ItemBlueprintConfData>();
        data->itemBlueprint = node;
        data->padding = padding;
        data->initCreateCount = initCreateCount;
        data->startPosOffset = startPosOffset;
        self->mItemBlueprintDataList.push_back(data);
        if (self->mListViewInited) self->InitTemplate(data);
      }
    }
    if (const auto done = completed) done();
  };
  ResourceManager::Instance().LoadObject(blueprintPath, loaded, true);
}

void LoopListView::OnItemBlueprintChanged(const std::string& blueprintName) {
  OSTREL_LIST_OPERATION_(OnItemBlueprintChanged(blueprintName))
  const Ref<ItemBlueprintConfData> data = GetItemBlueprintConfData(blueprintName);
  ItemPool* pool = FindPool(blueprintName);
  if (!data || !pool) return;
  const int first = mItemList.empty() ? -1 : mItemList.front()->mItemIndex;
  const Vector3 position =
      mItemList.empty() ? Vector3{}
                        : mItemList.front()->GetCachedRectTransform()->GetAnchoredPosition3D();
  RecycleAllItem();
  ClearAllTmpRecycledItem();
  InHook([&] { pool->DestroyAllItem(Bind(this, &Self::OnRemoveItem)); });
  CheckAlive();
  pool->Init(data->itemBlueprint, data->padding, data->startPosOffset, data->initCreateCount,
             mContainerTrans, mRecoveryType);
  if (first >= 0) RefreshAllShownItemWithFirstIndexAndPos(first, position);
});
}

Weak<LoopListViewItem> LoopListView::NewListViewItem(const std::string& itemBlueprintName) {
  ItemPool* pool = FindPool(itemBlueprintName);
  if (!pool) return nullptr;
  if (sortItem) pool->Sort();
  const Weak<LoopListViewItem> item = pool->GetItem();
  const Weak<RectTransform> rect = item->GetCachedRectTransform();
  rect->SetParent(mContainerTrans, true);
  rect->SetLocalScale(Vector3::One());
  rect->SetAnchoredPosition3D(Vector3{});
  rect->SetLocalEulerAngles(Vector3{});
  item->mParentListView = Weak(this);
  return item;
}

void LoopListView::OnDestroy() {
  isDestoryed = true;
  for (const std::string& bundle : addRefBundles) {
    ResourceManager::Instance().ReduceRefCount(bundle, {});
  }
  addRefBundles.clear();
  mItemBlueprintDataList.clear();
  UIBehaviour::OnDestroy();
}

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
  return mViewPortRectTransform->InverseTransformPoint(corners[corner]);
}

float LoopListView::GetContentPanelSize() {
  if (mSupportScrollBar) {
    const float total = mItemPosMgr ? mItemPosMgr->GetTotalSize() : 0;
    const float size = total > 0 ? total - mLastItemPadding : 0;
    return std::max(size, 0.f);
  }
  float size = 0;
  for (size_t i = 0; i < mItemList.size(); ++i) {
    size += mItemList[i]->GetItemSize();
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
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return CornerInViewPort(item, 1).y;
    case Arrange::BottomToTop:
      return CornerInViewPort(item, 0).y;
    case Arrange::LeftToRight:
      return CornerInViewPort(item, 1).x;
    case Arrange::RightToLeft:
      return CornerInViewPort(item, 2).x;
  }
  return 0;
}

float LoopListView::TrailEdge(LoopListViewItem& item) const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return CornerInViewPort(item, 0).y;
    case Arrange::BottomToTop:
      return CornerInViewPort(item, 1).y;
    case Arrange::LeftToRight:
      return CornerInViewPort(item, 2).x;
    case Arrange::RightToLeft:
      return CornerInViewPort(item, 1).x;
  }
  return 0;
}

float LoopListView::ViewLeadEdge() const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return mViewPortRectLocalCorners[1].y;
    case Arrange::BottomToTop:
      return mViewPortRectLocalCorners[0].y;
    case Arrange::LeftToRight:
      return mViewPortRectLocalCorners[1].x;
    case Arrange::RightToLeft:
      return mViewPortRectLocalCorners[2].x;
  }
  return 0;
}

float LoopListView::ViewTrailEdge() const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return mViewPortRectLocalCorners[0].y;
    case Arrange::BottomToTop:
      return mViewPortRectLocalCorners[1].y;
    case Arrange::LeftToRight:
      return mViewPortRectLocalCorners[2].x;
    case Arrange::RightToLeft:
      return mViewPortRectLocalCorners[1].x;
  }
  return 0;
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

float LoopListView::StartOf(LoopListViewItem& item) const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return -item.GetTopY();
    case Arrange::BottomToTop:
      return item.GetBottomY();
    case Arrange::LeftToRight:
      return item.GetLeftX();
    case Arrange::RightToLeft:
      return -item.GetRightX();
  }
  return 0;
}

float LoopListView::EndOf(LoopListViewItem& item) const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return -item.GetBottomY();
    case Arrange::BottomToTop:
      return item.GetTopY();
    case Arrange::LeftToRight:
      return item.GetRightX();
    case Arrange::RightToLeft:
      return -item.GetLeftX();
  }
  return 0;
}

void LoopListView::CheckIfNeedUpdataItemPos() {
  if (mItemList.empty()) return;
  const float size = GetContentPanelSize();
  LoopListViewItem& first = *mItemList.front();
  LoopListViewItem& last = *mItemList.back();
  const float start = StartOf(first);
  const float end = EndOf(last);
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
    PlaceAt(*item, position);
    if (mSupportScrollBar) SetSizeOf(*item);
    mItemList.push_back(item);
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

void LoopListView::RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Vector3 pos) {
  OSTREL_LIST_OPERATION_(RefreshAllShownItemWithFirstIndexAndPos(firstItemIndex, pos))
  if (!mListViewInited) return;
  RecycleAllItem();
  const Weak<LoopListViewItem> item =
      GetNewItemByIndex(firstItemIndex, ItemCreateType::RefreshIndex);
  if (!item) return;
  PlaceAt(*item, pos);
  if (mSupportScrollBar) SetSizeOf(*item);
  mItemList.push_back(item);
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
    UpdateListView(mDistanceForRecycle0, mDistanceForRecycle1, mDistanceForNew0, mDistanceForNew1,
                   ItemCreateType::Wheel);
    ClearAllTmpRecycledItem();
    mLastFrameContainerPos = ContentPosition();
  }
});
}

}  // namespace ostrel::ui

namespace ostrel::ui {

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
