/*
 * Lets a Lua table drive a looping list, draws page dots for a list that snaps, and splits a press
 * on a list item between scrolling the list and dragging the item out. Bind stores the table and
 * its functions; the overridden hooks of the list then call them after, or in place of, the base
 * behaviour. The dots follow a list through two of its callbacks, which both end in UpdateDots. In
 * the drag adapter the pointer handlers record positions, Update picks a direction from them, and
 * OnDrag forwards later events to the chosen target.
 */
#include "ui/list/list_view_extras.h"

#include <cmath>

#include "engine/assets/instantiate.h"
#include "engine/canvas/image.h"
#include "reflect/type_builder.h"
#include "ui/buttons/buttons.h"
#include "ui/text/ostrel_text.h"

namespace ostrel::ui {

// The list that Lua feeds.

namespace {

/// The table's function of that name as a callback; empty when it has none.
template <class C>
C FunctionOf(const LuaTable& table, std::string_view name) {
  return C::FromFunction(table.Get<Ref<LuaFunction>>(Value(std::string(name))));
}

}  // namespace

// After a null table the hooks do only the base class's work and GetNewItem falls back to the base
// choice of template.
void LuaportLoopListView::Bind(const Ref<LuaTable>& table) {
  if (!table) {
    mLuaScrollView = nullptr;
    mLuaAddItem.Reset();
    mLuaRemoveItem.Reset();
    mLuaGetItemName.Reset();
    return;
  }
  mLuaScrollView = table;
  mLuaAddItem = FunctionOf<LuaLoopAddItem>(*table, "AddItem");
  mLuaRemoveItem = FunctionOf<LuaLoopRemoveItem>(*table, "RemoveItem");
  // The list's templates must be set before this call, since their number decides whether the name
  // function is looked up.
  if (mItemBlueprintDataList.size() > 1)
    mLuaGetItemName = FunctionOf<LuaGetItemName>(*table, "GetItemName");
}

void LuaportLoopListView::OnAddItem(int index, const Weak<StageNode>& node,
                                    ItemCreateType createType) {
  LoopListView::OnAddItem(index, node, createType);
  // The local copy keeps the callback alive while it runs, even if the script calls Bind and
  // replaces the member.
  if (const LuaLoopAddItem add = mLuaAddItem; add && mLuaScrollView)
    add(mLuaScrollView, index, node, static_cast<int>(createType));
}

void LuaportLoopListView::OnRemoveItem(int index, const Weak<StageNode>& node) {
  LoopListView::OnRemoveItem(index, node);
  if (const LuaLoopRemoveItem remove = mLuaRemoveItem; remove && mLuaScrollView)
    remove(mLuaScrollView, index, node);
}

// With several templates the script names the one to use for the index. No name or an empty one
// yields no item, rather than the base choice.
Weak<LoopListViewItem> LuaportLoopListView::GetNewItem(int index) {
  if (PoolCount() != 1 && mLuaGetItemName && mLuaScrollView) {
    const LuaGetItemName getName = mLuaGetItemName;
    const OptionalText name = getName(mLuaScrollView, index);
    if (!name || name->empty()) return nullptr;
    return NewListViewItem(*name);
  }
  return LoopListView::GetNewItem(index);
}

// Page dots.

void LoopListViewPageDot::SetListView(const Weak<LoopListView>& list) {
  if (list != mListView) {
    Subscribe(false);
    mListView = list;
    Subscribe(true);
  }
  UpdateDots();
}

void LoopListViewPageDot::Subscribe(bool on) {
  if (!mListView || subscribed_ == on) return;
  subscribed_ = on;
  // Both callbacks are built anew on each call, so Remove relies on two bindings of the same
  // object and method being equal.
  const LoopListView::SnapCallback snapped = Bind(this, &Self::OnSnapNearestChanged);
  const Callback<void()> counted = Bind(this, &Self::OnCountChanged);
  if (on) {
    mListView->onSnapNearestChanged.Add(snapped);
    mListView->onCountChanged.Add(counted);
  } else {
    mListView->onSnapNearestChanged.Remove(snapped);
    mListView->onCountChanged.Remove(counted);
  }
}

void LoopListViewPageDot::Start() {
  // Covers a list that was set through the field. If SetListView has already subscribed,
  // subscribed_ makes this do nothing.
  Subscribe(true);
  UpdateDots();
}

void LoopListViewPageDot::OnDestroy() {
  Subscribe(false);
  Behaviour::OnDestroy();
}

void LoopListViewPageDot::OnSnapNearestChanged(const Weak<LoopListView>& /*list*/,
                                               const Weak<LoopListViewItem>& /*item*/) {
  UpdateDots();
}

// Dots are created on demand and never destroyed here: surplus ones are scaled to zero and come
// back at scale one. With 5 dots and a count of 3, dots 0 to 2 are shown and dots 3 and 4 are
// hidden.
void LoopListViewPageDot::UpdateDots() {
  // Without a list there is nothing to count.
  if (!mListView) return;
  const int count = mListView->GetDataCount();
  const int current = mListView->GetShowedIndex(mListView->GetCurSnapNearestItemIndex());
  for (int i = 0; i < count; ++i) {
    if (i >= static_cast<int>(mDots.size())) {
      if (!mTemplate) break;
      const Weak<StageNode> dot = Instantiate(*mTemplate, GetTransform());
      dot->SetActive(true);
      if (mShowMethod == DotShowMethod::ScaleSize) {
        mDots.push_back(Weak<Component>(dot->GetRectTransform().Get()));
      } else {
        // A dot without an Image is stored as null, which keeps the positions in mDots equal to
        // the data indexes; the loop skips it below.
        mDots.push_back(Weak<Component>(dot->GetComponent<Image>().Get()));
      }
    }
    const Weak<Component> dot = mDots[i];
    if (!dot) continue;
    dot->GetTransform()->SetLocalScale(Vector3::One());
    const bool big = i == current;
    if (mShowMethod == DotShowMethod::ScaleSize) {
      // The kind of component was fixed when the dot was created, so the cast fails harmlessly if
      // mShowMethod has changed since.
      if (auto* rect = dynamic_cast<RectTransform*>(dot.Get()))
        rect->SetSizeDelta(big ? mBigSizeSize : mSmallSize);
    } else if (auto* image = dynamic_cast<Image*>(dot.Get())) {
      image->SetSprite(big ? mBigDot : mSmallDot);
      if (mSetNativeSize) image->SetNativeSize();
    }
  }
  // A negative count is raised to 0 first; converted straight to size_t it would be huge and no
  // dot would be hidden.
  for (size_t i = std::max(count, 0); i < mDots.size(); ++i) {
    if (mDots[i]) mDots[i]->GetTransform()->SetLocalScale(Vector3{});
  }
}

// The drag adapter.

void ListViewDragAdapter::OnPointerDown(PointerEventData& event) {
  _pointerDownPos = _currentMovePos = Vector3{event.position.x, event.position.y, 0};
  _isPointerDown = true;
}

// The started flags stay set, so an OnEndDrag that arrives after this still reaches its target.
void ListViewDragAdapter::OnPointerUp(PointerEventData& /*event*/) {
  _pointerDownPos = _currentMovePos = Vector3{};
  _isPointerDown = false;
}

void ListViewDragAdapter::OnBeginDrag(PointerEventData& /*event*/) {
  _isScrollRectStartDrag = _isDragerStartDrag = _isDragToScene = _isDragToScroll = false;
}

// Chooses once per drag and then holds the choice. In a horizontal list a move of 3 across and 10
// up gives 3 < 10, so the item is dragged out. A press that has not moved compares 0 with 0 and
// counts as scrolling until OnBeginDrag clears the choice.
void ListViewDragAdapter::Update() {
  if (!_isPointerDown || _isDragToScene || _isDragToScroll) return;
  const float dx = std::fabs(_currentMovePos.x - _pointerDownPos.x);
  const float dy = std::fabs(_currentMovePos.y - _pointerDownPos.y);
  // Equal movement scrolls either way.
  _isDragToScene = isHorizontalListView ? dx < dy : dx > dy;
  _isDragToScroll = !_isDragToScene;
}

void ListViewDragAdapter::OnDrag(PointerEventData& event) {
  _currentMovePos = Vector3{event.position.x, event.position.y, 0};
  if (_isDragToScroll && _scrollRect) {
    // The target never saw the real begin event, so the first drag event after the choice is
    // passed to it as the begin.
    if (!_isScrollRectStartDrag) {
      _isScrollRectStartDrag = true;
      _scrollRect->OnBeginDrag(event);
    } else {
      _scrollRect->OnDrag(event);
    }
  } else if (_isDragToScene && drager) {
    if (!_isDragerStartDrag) {
      _isDragerStartDrag = true;
      drager->OnBeginDrag(event);
    } else {
      drager->OnDrag(event);
    }
  }
}

void ListViewDragAdapter::OnEndDrag(PointerEventData& event) {
  // Only a target that was given a begin gets an end.
  if (_isScrollRectStartDrag && _scrollRect) _scrollRect->OnEndDrag(event);
  if (_isDragerStartDrag && drager) drager->OnEndDrag(event);
  _isDragToScene = _isDragToScroll = false;
}

void LuaportLoopListView::Describe(TypeBuilder<LuaportLoopListView>& type) {
  type.Method("Bind", &Self::Bind);
}

void LoopListViewPageDot::Describe(TypeBuilder<LoopListViewPageDot>& type) {
  type.Field("mListView", &Self::mListView).Hidden();
  type.Field("mTemplate", &Self::mTemplate).Hidden();
  type.Field("mShowMethod", &Self::mShowMethod).Hidden();
  type.Field("mBigDot", &Self::mBigDot).Hidden();
  type.Field("mSmallDot", &Self::mSmallDot).Hidden();
  type.Field("mSetNativeSize", &Self::mSetNativeSize).Hidden();
  type.Field("mSmallSize", &Self::mSmallSize).Hidden();
  type.Field("mBigSizeSize", &Self::mBigSizeSize).Hidden();
  // Writing the field mListView leaves the subscriptions alone, whereas this property moves them
  // through SetListView.
  type.Property("ListView", &Self::GetListView, &Self::SetListView)
      .Method("UpdateDots", &Self::UpdateDots)
      .Method("OnSnapNearestChanged", &Self::OnSnapNearestChanged);
}

void ListViewDragAdapter::Describe(TypeBuilder<ListViewDragAdapter>& type) {
  type.Field("drager", &Self::drager)
      .Field("isHorizontalListView", &Self::isHorizontalListView)
      .Field("_scrollRect", &Self::_scrollRect)
      .Method("OnPointerDown", &Self::OnPointerDown)
      .Method("OnPointerUp", &Self::OnPointerUp)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnEndDrag", &Self::OnEndDrag);
}

void DownloadMessageUI::Describe(TypeBuilder<DownloadMessageUI>& type) {
  type.Field("okBtn", &Self::okBtn)
      .Field("cancelBtn", &Self::cancelBtn)
      .Field("okBtnText", &Self::okBtnText)
      .Field("cancelBtnText", &Self::cancelBtnText)
      .Field("content", &Self::content)
      .Field("title", &Self::title);
}

}  // namespace ostrel::ui
