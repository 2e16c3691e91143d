// How a list brings the item nearest to a point of its viewport onto that point.

#include <cmath>
#include <limits>

#include "engine/math/scalar.h"
#include "engine/scene/game_time.h"
#include "ui/list/list_view.h"
#include "ui/relays/click_event_listener.h"

namespace ostrel::ui {

using Arrange = ListItemArrangeType;

// The target index and the two snap values keep their old contents; they are written again before
// the next move reads them. A moveMaxAbsVec of -1 selects the default speed.
void SnapData::Clear() {
  snapStatus = SnapStatus::NoTargetSet;
  tempTargetIndex = -1;
  moveMaxAbsVec = -1;
  isForceSnapTo = false;
}

// Only records the wish; the move itself starts in a later UpdateSnapMove. With 10 items, index 12
// becomes 9. Scrolling is stopped first because CanSnap refuses while the content is faster than
// the threshold.
void LoopListView::SetSnapTargetItemIndex(int itemIndex, float moveMaxAbsVec) {
  if (mItemTotalCount > 0) itemIndex = std::clamp(itemIndex, 0, mItemTotalCount - 1);
  StopScrollRect();
  mCurSnapData->snapStatus = SnapStatus::TargetHasSet;
  mCurSnapData->snapTargetIndex = itemIndex;
  mCurSnapData->isForceSnapTo = true;
  mCurSnapData->moveMaxAbsVec = moveMaxAbsVec;
}

// The point is counted from the viewport's edge at the list's start, negative where the list runs
// down or left. TopToBottom with pivot y 0.5 and height 400 gives -200.
float LoopListView::ViewPortSnapPoint() const {
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return -(1 - mViewPortSnapPivot.y) * GetViewPortHeight();
    case Arrange::BottomToTop:
      return mViewPortSnapPivot.y * GetViewPortHeight();
    case Arrange::LeftToRight:
      return mViewPortSnapPivot.x * GetViewPortWidth();
    case Arrange::RightToLeft:
      return -(1 - mViewPortSnapPivot.x) * GetViewPortWidth();
  }
  return 0;
}

float LoopListView::FirstSnapEdge() { return LeadEdge(*mItemList.front()); }

// Takes the item's leading edge and returns its snap point on the same axis as ViewPortSnapPoint.
// TopToBottom with edge -180, size 100 and pivot y 0.5 gives -230.
float LoopListView::ItemSnapPoint(float edge, const LoopListViewItem& item) const {
  const float size = item.GetItemSize();
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return edge - size * (1 - mItemSnapPivot.y);
    case Arrange::BottomToTop:
      return edge + size * mItemSnapPivot.y;
    case Arrange::LeftToRight:
      return edge + size * mItemSnapPivot.x;
    case Arrange::RightToLeft:
      return edge - size * (1 - mItemSnapPivot.x);
  }
  return 0;
}

float LoopListView::NextSnapEdge(float edge, const LoopListViewItem& item) const {
  const bool down = mArrangeType == Arrange::TopToBottom || mArrangeType == Arrange::RightToLeft;
  return down ? edge - item.GetItemSizeWithPadding() : edge + item.GetItemSizeWithPadding();
}

void LoopListView::UpdateAllShownItemSnapData() {
  if (!mItemSnapEnable) return;
  DropDeadItems();
  if (mItemList.empty()) return;
  const float viewPoint = ViewPortSnapPoint();
  float edge = FirstSnapEdge();
  for (const Weak<LoopListViewItem>& item : mItemList) {
    // The distance is how far the content must move along its axis to bring the item onto the
    // point: view point -200 and item point -230 give +30. Only the first edge is measured; the
    // others follow from sizes and padding, so the items must be laid out without gaps.
    item->mDistanceWithViewPortSnapCenter = viewPoint - ItemSnapPoint(edge, *item);
    edge = NextSnapEdge(edge, *item);
  }
}

Weak<LoopListViewItem> LoopListView::FindNearestShownItem() {
  const float viewPoint = ViewPortSnapPoint();
  float edge = FirstSnapEdge();
  float previous = std::numeric_limits<float>::infinity();
  Weak<LoopListViewItem> nearest;
  for (size_t i = 0; i < mItemList.size(); ++i) {
    const LoopListViewItem& item = *mItemList[i];
    const float distance = std::fabs(viewPoint - ItemSnapPoint(edge, item));
    if (i == 0 && !std::isfinite(distance)) return nullptr;
    // Along the list the distances fall and then rise, so the first item that is no nearer ends
    // the search. On a tie the earlier item wins, and a distance that is not a number also stops
    // here.
    if (i > 0 && !(distance < previous)) break;
    nearest = mItemList[i];
    previous = distance;
    edge = NextSnapEdge(edge, item);
  }
  return nearest;
}

bool LoopListView::CanSnap() const {
  if (mIsDragging || !mScrollRect || !mContainerTrans) return false;
  if (mScrollBarClickEventListener && mScrollBarClickEventListener->GetIsPressed()) return false;
  const Rect content = mContainerTrans->GetRect();
  const float contentSize = mIsVertList ? content.height : content.width;
  if (contentSize <= GetViewPortSize()) return false;
  const float speed = std::fabs(mIsVertList ? mScrollRect->velocity.y : mScrollRect->velocity.x);
  if (speed > mSnapVecThreshold) return false;
  // Nearly still content may snap from any position. Faster content must lie within its scroll
  // range, give or take 3 units, so that a snap does not cut into its return from beyond an end.
  if (speed < 2) return true;
  const Vector3 position = mContainerTrans->GetAnchoredPosition3D();
  const auto& view = mViewPortRectLocalCorners;
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      // With a content height of 1000 and the view's bottom at -400, positions from -3 to 603
      // pass.
      return position.y >= -3 && position.y <= view[0].y + content.height + 3;
    case Arrange::BottomToTop:
      return position.y >= view[1].y - content.height - 3 && position.y <= 3;
    case Arrange::LeftToRight:
      return position.x >= view[2].x - content.width - 3 && position.x <= 3;
    case Arrange::RightToLeft:
      return position.x >= -3 && position.x <= view[1].x + content.width + 3;
  }
  return false;
}

// Keeps a snap from pulling the content past either end. For TopToBottom with height 1000 and the
// view's bottom at -400 the range is 0 to 600, so 650 becomes 600. The range is not empty because
// CanSnap has already required content larger than the viewport.
float LoopListView::ClampContentAxis(float value) const {
  const Rect content = mContainerTrans->GetRect();
  const auto& view = mViewPortRectLocalCorners;
  switch (mArrangeType) {
    case Arrange::TopToBottom:
      return value < 0 ? 0 : std::min(value, view[0].y + content.height);
    case Arrange::BottomToTop: {
      const float least = view[1].y - content.height;
      return value < least ? least : std::min(value, 0.f);
    }
    case Arrange::LeftToRight: {
      const float least = view[2].x - content.width;
      return value < least ? least : std::min(value, 0.f);
    }
    case Arrange::RightToLeft:
      return value < 0 ? 0 : std::min(value, view[1].x + content.width);
  }
  return value;
}

// Advances the snap state. The checks stand in the order of the states, so one call can fall from
// a finished move through NoTargetSet and TargetHasSet into a new SnapMoving.
void LoopListView::UpdateCurSnapData() {
  SnapData& snap = *mCurSnapData;
  DropDeadItems();
  if (mItemList.empty()) {
    snap.Clear();
    return;
  }
  // Moves toward the shown item nearest to the target, which may be the target itself.
  const auto aim = [&](bool keepTemp) {
    const Weak<LoopListViewItem> item = GetShownItemNearestItemIndex(snap.snapTargetIndex);
    if (!item) {
      snap.Clear();
      return;
    }
    UpdateAllShownItemSnapData();
    snap.targetSnapVal = item->mDistanceWithViewPortSnapCenter;
    snap.curSnapVal = 0;
    snap.snapStatus = SnapStatus::SnapMoving;
    if (!keepTemp) {
      // If the target is not shown yet, the shown item closest to it serves as a stepping stone:
      // with items 3 to 8 shown and target 20, the move heads for item 8.
      snap.isTempTarget = item->mItemIndex != snap.snapTargetIndex;
      snap.tempTargetIndex = item->mItemIndex;
    }
  };

  if (snap.snapStatus == SnapStatus::SnapMoveFinish) {
    if (snap.snapTargetIndex == mCurSnapNearestItemIndex) return;
    // A finished move whose target is no longer the nearest item either aims again at the same
    // target, if it only reached a temporary one, or gives it up.
    snap.snapStatus = snap.isTempTarget ? SnapStatus::TargetHasSet : SnapStatus::NoTargetSet;
  }
  if (snap.snapStatus == SnapStatus::SnapMoving) {
    if (snap.isForceSnapTo) {
      // A forced move to a shown target keeps its values, whatever item is nearest on the way.
      if (!snap.isTempTarget) return;
      const Weak<LoopListViewItem> item = GetShownItemNearestItemIndex(snap.snapTargetIndex);
      if (!item) {
        snap.Clear();
        return;
      }
      if (item->mItemIndex == snap.snapTargetIndex) {
        UpdateAllShownItemSnapData();
        snap.isTempTarget = false;
        snap.targetSnapVal = item->mDistanceWithViewPortSnapCenter;
        snap.curSnapVal = 0;
        snap.snapStatus = SnapStatus::SnapMoving;
      } else if (item->mItemIndex != snap.tempTargetIndex) {
        UpdateAllShownItemSnapData();
        snap.snapStatus = SnapStatus::SnapMoving;
        snap.targetSnapVal = item->mDistanceWithViewPortSnapCenter;
        snap.curSnapVal = 0;
        snap.isTempTarget = true;
        snap.tempTargetIndex = item->mItemIndex;
      }
      return;
    }
    // An unforced move lasts only while its target stays the nearest item; otherwise the new
    // nearest item becomes the target below.
    if (snap.snapTargetIndex == mCurSnapNearestItemIndex) return;
    snap.snapStatus = SnapStatus::NoTargetSet;
  }
  if (snap.snapStatus == SnapStatus::NoTargetSet) {
    if (!GetShownItemByItemIndex(mCurSnapNearestItemIndex)) return;
    snap.isForceSnapTo = false;
    snap.snapStatus = SnapStatus::TargetHasSet;
    snap.snapTargetIndex = mCurSnapNearestItemIndex;
  }
  if (snap.snapStatus == SnapStatus::TargetHasSet) aim(false);
}

// Takes one step of the snap: finds the nearest item, lets UpdateCurSnapData choose the target,
// then shifts the content. With immediate set, the whole remaining distance is covered at once.
void LoopListView::UpdateSnapMove(bool immediate) {
  if (!mItemSnapEnable || !mListViewInited || !mContainerTrans) return;
  DropDeadItems();
  if (mItemList.empty()) return;

  const Vector3 position = mContainerTrans->GetAnchoredPosition3D();
  bool search = AxisOf(position) != AxisOf(mLastSnapCheckPos);
  // The extra count forces further searches while the content stands still, since sizes or items
  // can change without moving it.
  if (!search && mLeftSnapUpdateExtraCount > 0) {
    --mLeftSnapUpdateExtraCount;
    search = true;
  }
  mLastSnapCheckPos = position;
  if (search) {
    const Weak<LoopListViewItem> nearest = FindNearestShownItem();
    if (!nearest) {
      mCurSnapNearestItemIndex = -1;
    } else if (nearest->mItemIndex != mCurSnapNearestItemIndex) {
      mCurSnapNearestItemIndex = nearest->mItemIndex;
      if (snapOneWhenDrag) {
        // Disabling the scroll rect ends the drag at the first change of nearest item. It is
        // enabled again when the snap finishes, or below if the content fits its view. Clearing
        // mIsDragging matters too, as CanSnap refuses during a drag.
        if (mIsDragging) mScrollRect->SetEnabled(false);
        mPointerEventData = nullptr;
        mIsDragging = false;
      }
      onSnapNearestChanged(Weak(this), nearest);
    }
  }

  if (!CanSnap()) {
    ClearSnapData();
    // A content no larger than its view never snaps, so nothing else would enable it again.
    const Rect content = mContainerTrans->GetRect();
    if (snapOneWhenDrag && (mIsVertList ? content.height : content.width) <= GetViewPortSize())
      mScrollRect->SetEnabled(true);
    return;
  }
  const float velocity = mIsVertList ? mScrollRect->velocity.y : mScrollRect->velocity.x;
  UpdateCurSnapData();
  SnapData& snap = *mCurSnapData;
  if (snap.snapStatus != SnapStatus::SnapMoving) return;
  // Leftover scroll velocity would move the content on top of the snap step.
  if (velocity != 0) StopScrollRect();

  const float old = snap.curSnapVal;
  const float target = snap.targetSnapVal;
  const float dt = Time::DeltaTime();
  float next = 0;
  if (snap.isTempTarget) {
    const float speed = snap.moveMaxAbsVec > 0 ? snap.moveMaxAbsVec : mSnapMoveDefaultMaxAbsVec;
    // Toward a temporary target the speed is constant; keeping it signed here lets SmoothDamp
    // carry on from it once the real target is shown.
    mSmoothDumpVel = speed * (target >= 0 ? 1.f : -1.f);
    const float step = speed * dt;
    const float sign = target - old >= 0 ? 1.f : -1.f;
    // At speed 2000 and a frame of 0.016 the step is 32, so a target of 500 moves from 0 to 32; a
    // last step shorter than that lands on the target.
    next = std::fabs(target - old) > step ? old + step * sign : target;
  } else {
    // Velocity left from the opposite direction would first carry the content away from the
    // target.
    if (mSmoothDumpVel * target < 0) mSmoothDumpVel = 0;
    next = scalar::SmoothDamp(old, target, mSmoothDumpVel, mSmoothDumpRate,
                              std::numeric_limits<float>::infinity(), dt);
  }
  snap.curSnapVal = next;
  float axis = AxisOf(mContainerTrans->GetAnchoredPosition3D());
  const bool finished = immediate || std::fabs(target - next) < mSnapFinishThreshold;
  if (finished) {
    snap.snapStatus = SnapStatus::SnapMoveFinish;
    if (snapOneWhenDrag) mScrollRect->SetEnabled(true);
    // Adds all that remains, not just this frame's step, so the threshold leaves no error. Both
    // branches add a difference to the current position because laying out the items may have
    // shifted the content since the last step.
    axis += target - old;
  } else {
    axis += next - old;
  }
  SetContentAxis(ClampContentAxis(axis));
  if (finished) {
    // Runs last, from a copy, once state and position are written, so the handler may replace
    // itself or start another snap. The item it gets is null if the nearest one is not shown.
    if (const auto done = onSnapItemFinished) {
      done(Weak(this), GetShownItemByItemIndex(mCurSnapNearestItemIndex));
    }
  }
}

}  // namespace ostrel::ui
