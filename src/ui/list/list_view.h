#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas/widgets/scroll_rect.h"
#include "ui/list/list_view_item.h"
#include "ui/scrolling/item_create_type.h"

namespace ostrel::ui {

class ClickEventListener;

/// The optional settings of InitListView.
class LoopListViewInitParam final : public Object {
  OSTREL_CLASS(LoopListViewInitParam, Object, "")

 public:
  static Ref<LoopListViewInitParam> CopyDefaultInitParam() { return New<LoopListViewInitParam>(); }

  float distanceForRecycle0 = 300;
  float distanceForNew0 = 200;
  float distanceForRecycle1 = 300;
  float distanceForNew1 = 200;
  float smoothDumpRate = 0.3f;
  float snapFinishThreshold = 0.01f;
  float snapVecThreshold = 145;
  float itemDefaultWithPaddingSize = 20;
};

enum class SnapStatus { NoTargetSet, TargetHasSet, SnapMoving, SnapMoveFinish };
OSTREL_ENUM(SnapStatus, "", NoTargetSet, TargetHasSet, SnapMoving, SnapMoveFinish)

/// Where a list's snapping stands.
class SnapData final : public Object {
  OSTREL_CLASS(SnapData, Object, "")

 public:
  /// Leaves the target, the distances and the temporary flag.
  void Clear();

  SnapStatus snapStatus = SnapStatus::NoTargetSet;
  int snapTargetIndex = 0;
  float targetSnapVal = 0;
  float curSnapVal = 0;
  bool isForceSnapTo = false;
  /// The target is not shown yet, and the list moves toward the shown item nearest to it.
  bool isTempTarget = false;
  int tempTargetIndex = -1;
  /// -1 for the list's default.
  float moveMaxAbsVec = -1;
};

/// A virtualised list on the node of a scroll rectangle: it shows a list of any length, of items
/// of varying sizes from several templates, in any of four directions, and makes only the items
/// that lie in and near the viewport. A provider callback, or GetNewItem in a subclass, gives the
/// item of a list index.
///
/// Operations asked for from inside an item hook (a count change, a jump, a refresh, a clear) take
/// effect as soon as the running operation has ended.
class LoopListView : public UIBehaviour,
                     public IBeginDragHandler,
                     public IEndDragHandler,
                     public IDragHandler {
  OSTREL_CLASS(LoopListView, UIBehaviour, "")

 public:
  using OnGetItemByIndex =
      Callback<Weak<LoopListViewItem>(const Weak<LoopListView>& list, int index)>;
  using ItemAction = Callback<void(const Weak<LoopListViewItem>& item, const Value& param)>;
  using SnapCallback =
      Callback<void(const Weak<LoopListView>& list, const Weak<LoopListViewItem>& item)>;

  // Set up by the scene.
  std::vector<Ref<ItemBlueprintConfData>> mItemBlueprintDataList;
  ListItemArrangeType mArrangeType = ListItemArrangeType::TopToBottom;
  float mItemDefaultWithPaddingSize = 20;
  float mDistanceForRecycle0 = 300;
  float mDistanceForNew0 = 200;
  float mDistanceForRecycle1 = 300;
  float mDistanceForNew1 = 200;
  bool mSupportScrollBar = true;
  bool sortItem = false;
  float mSmoothDumpRate = 0.3f;
  float mSnapFinishThreshold = 0.1f;
  float mSnapVecThreshold = 10000;
  float mSnapMoveDefaultMaxAbsVec = 3400;
  bool mItemSnapEnable = false;
  /// Fractions of the viewport's and of an item's size.
  Vector2 mViewPortSnapPivot;
  Vector2 mItemSnapPivot;
  bool snapOneWhenDrag = false;
  RecoveryType mRecoveryType = RecoveryType::ChangeActive;
  int mDataCount = 0;

  Callback<void()> onBeginDragAction;
  Callback<void()> onDragingAction;
  Callback<void()> onEndDragAction;
  SnapCallback onSnapItemFinished;
  HandlerList<void(const Weak<LoopListView>&, const Weak<LoopListViewItem>&)> onSnapNearestChanged;
  HandlerList<void()> onCountChanged;
  Callback<void()> onContentSizeChanged;

  // Set-up and counts.
  void InitListView(int itemTotalCount, bool moveToBottom, const OnGetItemByIndex& onGetItemByIndex,
                    const Ref<LoopListViewInitParam>& initParam);
  void SetListItemCount(int itemCount, bool resetPos, bool moveToBottom, bool destroyOnCountZero);
  void SetCountAndDataCount(int count, int dataCount, bool resetPos, bool moveToBottom,
                            bool destroyOnCountZero);
  int GetCount() const { return mItemTotalCount; }
  void SetCount(int count);
  /// The data index of a list index, for a list that loops over a shorter data set.
  int GetShowedIndex(int index) const;
  void ResetListView(bool resetPos);
  void AddTemplate(const std::string& blueprintPath, float padding, int initCreateCount,
                   float startPosOffset, const Callback<void()>& completed);
  Ref<ItemBlueprintConfData> GetItemBlueprintConfData(const std::string& blueprintName) const;
  void OnItemBlueprintChanged(const std::string& blueprintName);
  /// Takes an item from the named pool for a provider; none without such a pool.
  Weak<LoopListViewItem> NewListViewItem(const std::string& itemBlueprintName);

  // Queries.
  int GetShownItemCount() const { return static_cast<int>(mItemList.size()); }
  Weak<LoopListViewItem> GetShownItemByIndex(int index) const;
  /// Raises an error outside the shown items.
  Weak<LoopListViewItem> GetShownItemByIndexWithoutCheck(int index) const;
  Weak<LoopListViewItem> GetShownItemByItemIndex(int itemIndex) const;
  Weak<LoopListViewItem> GetShownItemNearestItemIndex(int itemIndex) const;
  int GetIndexInShownItemList(const Weak<LoopListViewItem>& item) const;
  void DoActionForEachShownItem(const ItemAction& action, const Value& param);
  float GetViewPortSize() const { return mIsVertList ? GetViewPortHeight() : GetViewPortWidth(); }
  float GetViewPortWidth() const;
  float GetViewPortHeight() const;
  float GetItemPos(int itemIndex);
  void GetPlusItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos);
  Vector3 GetItemCornerPosInViewPort(const Weak<LoopListViewItem>& item, ItemCornerEnum corner);
  float GetContentPanelSize();

  // Actions.
  void MovePanelToItemIndex(int itemIndex, float offset) {
    MovePanelToItemIndex(itemIndex, offset, ItemCreateType::MoveTo);
  }
  void MovePanelToItemIndex(int itemIndex, float offset, ItemCreateType createType);
  void RefreshItemByItemIndex(int itemIndex);
  void RefreshAllShownItem();
  void RefreshAllShownItemWithFirstIndex(int firstItemIndex);
  void RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Vector3 pos);
  void OnItemSizeChanged(int itemIndex);
  void UpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                      float distanceForNew1, ItemCreateType createType);
  /// Replaces the callback.
  void AddContentSizeChanged(const Callback<void()>& callback) { onContentSizeChanged = callback; }
  void AddSnapNearestChangedListener(const SnapCallback& listener) {
    onSnapNearestChanged.Add(listener);
  }
  void RemoveSnapNearestChangedListener(const SnapCallback& listener) {
    onSnapNearestChanged.Remove(listener);
  }
  void OnPointerDownInScrollBar(const Weak<StageNode>& node);
  void OnPointerUpInScrollBar(const Weak<StageNode>& node);

  // Snapping.
  void UpdateSnapMove(bool immediate);
  void FinishSnapImmediately() { UpdateSnapMove(true); }
  void SetSnapTargetItemIndex(int itemIndex, float moveMaxAbsVec);
  void ClearSnapData() { mCurSnapData->Clear(); }
  void UpdateAllShownItemSnapData();
  bool CanSnap() const;
  void UpdateCurSnapData();
  void ForceSnapUpdateCheck() { RaiseSnapCheckCount(); }
  int GetCurSnapNearestItemIndex() const { return mCurSnapNearestItemIndex; }

  ListItemArrangeType GetArrangeType() const { return mArrangeType; }
  void SetArrangeType(ListItemArrangeType type) { mArrangeType = type; }
  bool GetIsVertList() const { return mIsVertList; }
  int GetItemTotalCount() const { return mItemTotalCount; }
  const Weak<RectTransform>& GetContainerTrans() const { return mContainerTrans; }
  const Weak<ScrollRect>& GetScrollRect() const { return mScrollRect; }
  bool GetIsDragging() const { return mIsDragging; }
  bool GetItemSnapEnable() const { return mItemSnapEnable; }
  void SetItemSnapEnable(bool enable) { mItemSnapEnable = enable; }
  bool GetSupportScrollBar() const { return mSupportScrollBar; }
  void SetSupportScrollBar(bool support);
  float GetSnapMoveDefaultMaxAbsVec() const { return mSnapMoveDefaultMaxAbsVec; }
  void SetSnapMoveDefaultMaxAbsVec(float speed) { mSnapMoveDefaultMaxAbsVec = speed; }
  int GetDataCount() const { return mDataCount; }
  void SetDataCount(int count) { mDataCount = count; }
  bool IsInitialized() const { return mListViewInited; }
  /// The pools in the order of their making.
  std::vector<const ItemPool*> Pools() const;

  void OnBeginDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;

 protected:
  /// After an item was handed out for a list index and not reported yet; `dataIndex` is the
  /// index in the data behind a looping list.
  virtual void OnAddItem(int dataIndex, const Weak<StageNode>& node, ItemCreateType createType);
  virtual void OnRemoveItem(int dataIndex, const Weak<StageNode>& node);
  /// The item of a list index when no provider is set: one of the first template.
  virtual Weak<LoopListViewItem> GetNewItem(int index);

  void Update() override;
  void OnDestroy() override;

  size_t PoolCount() const { return mItemPoolList.size(); }

 private:
  // Hooks run inside operations; what a hook asks for waits in `deferred_` until the outermost
  // operation has ended.
  bool Defer(std::function<void()> action);
  template <class F>
  void Operate(F&& body);
  void RunDeferred();
  template <class F>
  auto InHook(F&& call);
  /// Ends the running operation when a hook has destroyed the list.
  void CheckAlive() const;

  ItemPool* FindPool(const std::string& name) const;
  void InitTemplate(const Ref<ItemBlueprintConfData>& data);
  void AdjustPivot(RectTransform& rect) const;
  void AdjustContainerPivot(RectTransform& rect) const;
  void AdjustAnchor(RectTransform& rect) const;
  void AttachScrollBarListener();

  Weak<LoopListViewItem> GetNewItemByIndex(int index, ItemCreateType createType);
  void RecycleItemTmp(const Weak<LoopListViewItem>& item);
  void RecycleItemTmpSilently(const Weak<LoopListViewItem>& item);
  void RecycleAllItem();
  void ClearAllTmpRecycledItem();
  void DropDeadItems();

  bool UpdateForVertList(float rec0, float rec1, float new0, float new1, ItemCreateType type);
  bool UpdateForHorizontalList(float rec0, float rec1, float new0, float new1, ItemCreateType type);
  /// One step of any arrangement; true when it changed something.
  bool UpdateStep(float rec0, float rec1, float new0, float new1, ItemCreateType type);
  // In the viewport's space: the edges of an item and of the viewport toward the list's start
  // (lead) and toward its end (trail).
  float LeadEdge(LoopListViewItem& item) const;
  float TrailEdge(LoopListViewItem& item) const;
  float ViewLeadEdge() const;
  float ViewTrailEdge() const;
  /// How far `to` lies past `from` toward the list's end.
  float Beyond(float from, float to) const;
  // Where an item starts and ends within the content, counted from the content's start.
  struct Extent {
    float start;
    float end;
  };
  Extent ExtentOf(LoopListViewItem& item) const;
  void RefreshFrom(int first, Vector3 position, int count);
  void PlaceAt(LoopListViewItem& item, Vector3 position) const;
  /// Places the item, sizes it with scroll-bar support, and shows it last.
  void AppendAt(const Weak<LoopListViewItem>& item, Vector3 position);
  /// How far the content is scrolled from the list's start, and how far it can be.
  float Scrolled() const;
  float EndOfScroll();
  /// Scrolled to the end of a list whose content has the size of all its items.
  bool IsAtEnd();
  /// Keeps the content at its end while the items that come into view there turn out larger
  /// than the sizes that the content had for them.
  void StayAtEnd();
  void UpdateAllShownItemsPos();
  void CheckIfNeedUpdataItemPos();
  void AdjustPanelPos();
  void UpdateContentSize();
  void SetItemSize(int itemIndex, float size, float padding);
  void SetSizeOf(LoopListViewItem& item);
  void PlaceAlong(LoopListViewItem& item, float along) const;
  Vector3 CornerInViewPort(LoopListViewItem& item, int corner) const;
  float AxisOf(Vector3 position) const { return mIsVertList ? position.y : position.x; }
  Vector3 ContentPosition() const;
  void SetContentAxis(float value);
  void StopScrollRect();

  void RaiseSnapCheckCount() { mLeftSnapUpdateExtraCount = std::max(mLeftSnapUpdateExtraCount, 1); }
  void CachePointerEvent(const PointerEventData& event);
  /// The viewport's snap point, and the first shown item's snap edge, along the axis.
  float ViewPortSnapPoint() const;
  float FirstSnapEdge();
  float ItemSnapPoint(float edge, const LoopListViewItem& item) const;
  float NextSnapEdge(float edge, const LoopListViewItem& item) const;
  Weak<LoopListViewItem> FindNearestShownItem();
  float ClampContentAxis(float value) const;

  /// By template name; the list keeps them in the order of their making.
  std::unordered_map<std::string, ItemPool*> mItemPoolDict;
  std::vector<std::unique_ptr<ItemPool>> mItemPoolList;
  std::vector<Weak<LoopListViewItem>> mItemList;
  Weak<RectTransform> mContainerTrans;
  Weak<ScrollRect> mScrollRect;
  Weak<RectTransform> mScrollRectTransform;
  Weak<RectTransform> mViewPortRectTransform;
  int mItemTotalCount = 0;
  bool mIsVertList = false;
  OnGetItemByIndex mOnGetItemByIndex;
  RectTransform::Corners mViewPortRectLocalCorners{};
  int mCurReadyMinItemIndex = 0;
  int mCurReadyMaxItemIndex = 0;
  bool mNeedCheckNextMinItem = true;
  bool mNeedCheckNextMaxItem = true;
  std::unique_ptr<ItemPosMgr> mItemPosMgr;
  bool mIsDragging = false;
  Ref<PointerEventData> mPointerEventData;
  int mLastItemIndex = 0;
  float mLastItemPadding = 0;
  float mSmoothDumpVel = 0;
  bool isDestoryed = false;
  std::vector<std::string> addRefBundles;
  Vector3 mLastFrameContainerPos;
  int mCurSnapNearestItemIndex = -1;
  Vector2 mAdjustedVec;
  bool mNeedAdjustVec = false;
  int mLeftSnapUpdateExtraCount = 1;
  Weak<ClickEventListener> mScrollBarClickEventListener;
  Ref<SnapData> mCurSnapData = New<SnapData>();
  Vector3 mLastSnapCheckPos;
  bool mListViewInited = false;
  int mListUpdateCheckFrameCount = 0;

  int busy_ = 0;
  int hooks_ = 0;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace ostrel::ui
