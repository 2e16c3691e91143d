#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/stage_node.h"

namespace ostrel::ui {

class LoopListView;

/// How a pool hides the items that wait in it.
enum class RecoveryType { ChangeActive, Move, Scale };
OSTREL_ENUM(RecoveryType, "", ChangeActive, Move, Scale)

enum class ListItemArrangeType { TopToBottom, BottomToTop, LeftToRight, RightToLeft };
OSTREL_ENUM(ListItemArrangeType, "", TopToBottom, BottomToTop, LeftToRight, RightToLeft)

/// In the engine's order of corners.
enum class ItemCornerEnum { LeftBottom, LeftTop, RightTop, RightBottom };
OSTREL_ENUM(ItemCornerEnum, "", LeftBottom, LeftTop, RightTop, RightBottom)

/// One template of a list: its node, whose name is the template's, and how its items are spaced.
class ItemBlueprintConfData final : public Object {
  OSTREL_CLASS(ItemBlueprintConfData, Object, "")

 public:
  Ref<StageNode> itemBlueprint;
  /// The gap after every item of this template.
  float padding = 0;
  int initCreateCount = 0;
  /// Where its items lie across the list.
  float startPosOffset = 0;
};

/// What every item node of a list carries: which index it shows, where it came from, and free
/// slots for the script that fills it.
class LoopListViewItem : public Behaviour {
  OSTREL_CLASS(LoopListViewItem, Behaviour, "")

 public:
  int mItemIndex = -1;
  int mItemId = -1;
  Weak<LoopListView> mParentListView;
  bool mIsInitHandlerCalled = false;
  std::string mItemBlueprintName;
  float mPadding = 0;
  float mDistanceWithViewPortSnapCenter = 0;
  int mItemCreatedCheckFrameCount = 0;
  float mStartPosOffset = 0;
  int sort = 0;
  Value mUserObjectData;
  /// The data index last reported for it to the add-item hook; -1 until it is reported.
  int mUserIntData1 = -1;
  int mUserIntData2 = 0;
  std::string mUserStringData1;
  std::string mUserStringData2;

  Weak<RectTransform> GetCachedRectTransform() const;
  /// Its height in a vertical list and its width in a horizontal one.
  float GetItemSize() const;
  float GetItemSizeWithPadding() const { return GetItemSize() + mPadding; }
  // Its edges along the list's own axis; 0 in a list of the other axis.
  float GetTopY() const;
  float GetBottomY() const;
  float GetLeftX() const;
  float GetRightX() const;

 private:
  ListItemArrangeType Arrangement() const;

  mutable Weak<RectTransform> mCachedRectTransform;
};

/// The reusable items of one template. Items recycled in a frame wait, still visible, in a
/// temporary list, so that one asked for again in that frame is not hidden and shown again.
class ItemPool {
 public:
  Vector3 HidePoint{99999, 99999, 0};
  Vector3 HideScale{0, 0, 0};

  // Shared by all pools of all lists.
  static inline int CUR_ITEM_ID_COUNT = 0;
  static inline int sortId = 0;

  using OnRemove = Callback<void(int index, const Weak<StageNode>& node)>;

  void Init(const Ref<StageNode>& blueprint, float padding, float startPosOffset, int createCount,
            const Weak<RectTransform>& parent, RecoveryType recoveryType);
  /// From the temporary list first, then from the pooled one, the last item of either first.
  Weak<LoopListViewItem> GetItem();
  void RecycleItem(const Weak<LoopListViewItem>& item);
  void RecycleItemReal(const Weak<LoopListViewItem>& item);
  void ClearTmpRecycledItem(const OnRemove& onRemove = nullptr);
  void DestroyAllItem(const OnRemove& onRemove = nullptr);
  /// So that taking from the end reuses the oldest item first.
  void Sort();

  const std::string& GetBlueprintName() const { return mBlueprintName; }
  const Ref<StageNode>& GetBlueprint() const { return mBlueprintObj; }
  /// Every item that it holds, hidden or not yet.
  std::vector<Weak<LoopListViewItem>> Items() const;

 private:
  Weak<LoopListViewItem> CreateItem();
  void Hide(LoopListViewItem& item) const;
  void Show(LoopListViewItem& item) const;

  Ref<StageNode> mBlueprintObj;
  std::string mBlueprintName;
  int mInitCreateCount = 1;
  float mPadding = 0;
  float mStartPosOffset = 0;
  std::vector<Weak<LoopListViewItem>> mTmpPooledItemList;
  std::vector<Weak<LoopListViewItem>> mPooledItemList;
  Weak<RectTransform> mItemParent;
  RecoveryType mRecoveryType = RecoveryType::ChangeActive;
};

/// The sizes, padding included, of 100 consecutive indexes, and where each starts.
class ItemSizeGroup {
 public:
  static constexpr int kCount = 100;

  ItemSizeGroup(int index, float defaultSize);

  void Init();
  /// Absolute.
  float GetItemStartPos(int index) const { return groupStartPos + itemStartPosArray[index]; }
  bool IsDirty() const { return mDirtyBeginIndex < itemCount; }
  /// The change of the group's size.
  float SetItemSize(int index, float size);
  void SetItemCount(int count);
  void RecalcGroupSize();
  /// Relative to the group's start; -1 for none.
  int GetItemIndexByPos(float pos) const;
  void UpdateAllItemStartPos();

  std::array<float, kCount> itemSizeArray{};
  std::array<float, kCount> itemStartPosArray{};
  int itemCount = 0;
  int mDirtyBeginIndex = kCount;
  float groupSize = 0;
  float groupStartPos = 0;
  float groupEndPos = 0;
  int groupIndex = 0;
  float mItemDefaultSize = 0;
};

/// The size and start of every index of a list that keeps its full length, in groups of 100, so
/// that a change dirties only its group and those after it.
class ItemPosMgr {
 public:
  static constexpr int ITEM_MAX_COUNT_PER_GROUP = ItemSizeGroup::kCount;

  explicit ItemPosMgr(float defaultSize) : itemDefaultSize(defaultSize) {}

  void SetItemMaxCount(int maxCount);
  void SetItemSize(int itemIndex, float size);
  float GetItemPos(int itemIndex);
  /// Brings at most two groups up to date unless `updateAll`.
  void Update(bool updateAll);
  void GetItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos);

  float GetTotalSize() const { return totalSize; }
  int GroupCount() const { return static_cast<int>(mItemSizeGroupList.size()); }
  const ItemSizeGroup& Group(int index) const { return *mItemSizeGroupList[index]; }
  int DirtyBeginIndex() const { return mDirtyBeginIndex; }

 private:
  std::vector<std::unique_ptr<ItemSizeGroup>> mItemSizeGroupList;
  int mDirtyBeginIndex = 2147483647;
  float totalSize = 0;
  float itemDefaultSize = 20;
};

}  // namespace ostrel::ui
