#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "engine/assets/texture.h"
#include "lua/handles.h"
#include "ui/drag/drag_and_drop.h"
#include "ui/list/list_view.h"

namespace ostrel::engine {
class Image;
}

namespace ostrel::ui {

class OstrelButton;
class OstrelText;

/// A list that a Lua table feeds: its functions "AddItem", "RemoveItem" and, for a list of several
/// templates, "GetItemName" are called with the table first.
class LuaportLoopListView : public LoopListView {
  OSTREL_CLASS(LuaportLoopListView, LoopListView, "")

 public:
  using LuaLoopAddItem = Callback<void(const Ref<LuaTable>& table, int index,
                                       const Weak<StageNode>& node, int createType)>;
  using LuaLoopRemoveItem =
      Callback<void(const Ref<LuaTable>& table, int index, const Weak<StageNode>& node)>;
  using LuaGetItemName = Callback<OptionalText(const Ref<LuaTable>& table, int index)>;

  /// Without a table, unbinds everything. With one template, a bound "GetItemName" stays.
  virtual void Bind(const Ref<LuaTable>& table);

 protected:
  void OnAddItem(int index, const Weak<StageNode>& node, ItemCreateType createType) override;
  void OnRemoveItem(int index, const Weak<StageNode>& node) override;
  Weak<LoopListViewItem> GetNewItem(int index) override;

 private:
  Ref<LuaTable> mLuaScrollView;
  LuaLoopAddItem mLuaAddItem;
  LuaLoopRemoveItem mLuaRemoveItem;
  LuaGetItemName mLuaGetItemName;
};

/// Page dots under a snapping list: one for each data index, the one nearest the snap point big.
class LoopListViewPageDot : public Behaviour {
  OSTREL_CLASS(LoopListViewPageDot, Behaviour, "")

 public:
  enum class DotShowMethod { ScaleSize, Sprite };
  OSTREL_NESTED_ENUM(DotShowMethod, "LoopListViewPageDot", ScaleSize, Sprite)

  Weak<LoopListView> mListView;
  Weak<StageNode> mTemplate;
  DotShowMethod mShowMethod = DotShowMethod::ScaleSize;
  Ref<Sprite> mBigDot;
  Ref<Sprite> mSmallDot;
  bool mSetNativeSize = false;
  Vector2 mSmallSize;
  Vector2 mBigSizeSize;

  const Weak<LoopListView>& GetListView() const { return mListView; }
  void SetListView(const Weak<LoopListView>& list);
  void UpdateDots();
  void OnSnapNearestChanged(const Weak<LoopListView>& list, const Weak<LoopListViewItem>& item);
  /// Each a rectangle in ScaleSize mode and an image in Sprite mode.
  const std::vector<Weak<Component>>& Dots() const { return mDots; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Subscribe(bool on);
  void OnCountChanged() { UpdateDots(); }

  std::vector<Weak<Component>> mDots;
  bool subscribed_ = false;
};

/// On a list item: a press that moves along the list scrolls it, and one that moves across it drags
/// the item out through `drager`.
class ListViewDragAdapter : public Behaviour,
                            public IPointerDownHandler,
                            public IPointerUpHandler,
                            public IBeginDragHandler,
                            public IDragHandler,
                            public IEndDragHandler {
  OSTREL_CLASS(ListViewDragAdapter, Behaviour, "")

 public:
  /// Drags the item out; it takes the begin, drag and end of a drag across the list.
  Weak<OstrelDrag> drager;
  bool isHorizontalListView = false;
  Weak<ScrollRect> _scrollRect;

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;

  bool IsDragToScene() const { return _isDragToScene; }
  bool IsDragToScroll() const { return _isDragToScroll; }

 protected:
  void Update() override;

 private:
  bool _isScrollRectStartDrag = false;
  bool _isDragerStartDrag = false;
  Vector3 _pointerDownPos;
  Vector3 _currentMovePos;
  bool _isPointerDown = false;
  bool _isDragToScene = false;
  bool _isDragToScroll = false;
};

/// The parts of a download message box, for the scene and the scripts that fill it.
class DownloadMessageUI : public Behaviour {
  OSTREL_CLASS(DownloadMessageUI, Behaviour, "")

 public:
  Weak<OstrelButton> okBtn;
  Weak<OstrelButton> cancelBtn;
  Weak<OstrelText> okBtnText;
  Weak<OstrelText> cancelBtnText;
  Weak<OstrelText> content;
  Weak<OstrelText> title;
};

}  // namespace ostrel::ui
