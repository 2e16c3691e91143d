#pragma once

#include <array>
#include <limits>
#include <vector>

#include "engine/canvas/layout_group.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/input/event_data.h"
#include "engine/scene/frameloop.h"

namespace ostrel::ui {

/// Listeners get the index of the child that was centred.
using CenterEvent = HandlerList<void(int)>;

/// Beside a scroll rectangle: after a drag it glides the content so that a child comes to rest at
/// the picking point, the nearest one or the next one in the direction of the drag.
class CenterOnChild : public UIBehaviour, public IBeginDragHandler, public IEndDragHandler {
  OSTREL_CLASS(CenterOnChild, UIBehaviour, "")

 public:
  enum class CenterCheckMode { centerByPos, centerByMove };
  OSTREL_NESTED_ENUM(CenterCheckMode, "CenterOnChild", centerByPos, centerByMove)
  /// The picking point: the middle of the view, or the middle of a first-child-sized cell in its
  /// upper left corner.
  enum class CenterMode { centerOnChild, centerOnItem };
  OSTREL_NESTED_ENUM(CenterMode, "CenterOnChild", centerOnChild, centerOnItem)

  CenterEvent onCenterOn;
  Weak<StageNode> centeredObject;
  CenterCheckMode centerCheckMode = CenterCheckMode::centerByMove;
  CenterMode centerMode = CenterMode::centerOnChild;
  float speed = 10;
  /// The share of one child's part of the view that a drag must pass to change the child.
  float finishPos = 0.3f;
  Weak<ScrollRect> scroll;
  Weak<GridLayoutGroup> grid;
  Weak<Transform> content;
  int itemIndex = 0;
  int setItemIndex = 0;
  bool setIndexStart = false;
  Vector3 startPos;
  Vector3 endPos;
  Vector3 targetPos;
  bool centering = false;

  /// With `setStart`, the centring waits for the start and then jumps instead of gliding.
  void CenterIndex(int index, bool setStart);
  /// Clamped to the active children; nothing without any.
  void SetCenterIndex(int index);
  /// Centres the child nearest to the picking point.
  void reCenter();
  /// Centres the next or the previous child when the drag along the scrolled axis was long enough.
  void reCenter(float deltaX, float deltaY);
  void CenterOn(const Weak<Transform>& target, Vector3 centerPos, int index);
  void CenterOn(const Weak<Transform>& /*target*/) {}
  Vector3 CalPickingPoint() const;

  void OnBeginDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Frameloop ReCenterLater();
  int ActiveChildren() const;
};

/// Tells once, for each edge, when the content of a scroll rectangle reaches that edge of its
/// viewport: top 0, bottom 1, right 2, left 3.
class ScrollRectEdge : public UIBehaviour {
  OSTREL_CLASS(ScrollRectEdge, UIBehaviour, "")

 public:
  Weak<ScrollRect> ScrollRect_;
  /// How near an edge counts as reaching it.
  float Offset = 5;
  HandlerList<void(int)> OnEdge;
  std::array<bool, 4> mState{};
  Vector2 mLastAnchoredPosition{-std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
  RectTransform::Corners mCorners{};

  /// Lets every edge be told again.
  void ResetState() { mState = {}; }
  void CheckEdge();

 protected:
  void Update() override;
};

/// Between two nested scroll views: gives each drag to the horizontal one or the vertical one, by
/// the direction of its first move.
class ScrollViewEventBroadcast : public UIBehaviour,
                                 public IInitializePotentialDragHandler,
                                 public IBeginDragHandler,
                                 public IDragHandler,
                                 public IEndDragHandler,
                                 public IScrollHandler {
  OSTREL_CLASS(ScrollViewEventBroadcast, UIBehaviour, "")

 public:
  Weak<StageNode> scrollViewHorizontal;
  Weak<StageNode> scrollVertical;
  Vector2 mTempPos;
  /// The view that takes the current drag.
  Weak<StageNode> scrollObj;

  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;
};

/// Takes the drags and the wheel, and does nothing with them, so that a scroll view above does not
/// move.
class NotScrollView : public UIBehaviour,
                      public IInitializePotentialDragHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler,
                      public IScrollHandler {
  OSTREL_CLASS(NotScrollView, UIBehaviour, "")

 public:
  void OnInitializePotentialDrag(PointerEventData& /*event*/) override {}
  void OnBeginDrag(PointerEventData& /*event*/) override {}
  void OnDrag(PointerEventData& /*event*/) override {}
  void OnEndDrag(PointerEventData& /*event*/) override {}
  void OnScroll(PointerEventData& /*event*/) override {}
};

/// Fills a row or a column with as many copies of a template as fit, once, when it is created.
class SuperListLayoutGroup : public UIBehaviour {
  OSTREL_CLASS(SuperListLayoutGroup, UIBehaviour, "")

 public:
  Weak<StageNode> Template;
  Weak<RectTransform> Content;
  Weak<LinearLayoutGroup> ItemLayoutGroup;
  bool IsInitialized = false;
  int Count = 0;
  std::vector<Weak<StageNode>> ItemList;

  void CreateItemList();
  /// Nothing without a layout group. An item and spacing of no size are an argument error.
  void CalculateCount();
  /// Takes the layout group from the content when none is set.
  virtual void InitComponent();

 protected:
  void Awake() override;
};

/// A page of a carousel: it glides to its place and scale, and reports how far it was dragged.
class PageItem : public UIBehaviour, public IDragHandler, public IEndDragHandler {
  OSTREL_CLASS(PageItem, UIBehaviour, "")

 public:
  float X = 0;
  int index = 0;
  float ScareTimes = 0;
  /// The horizontal distance of the drag so far.
  float offX = 0;
  Callback<void(float)> MoveAction;

  int GetIndex() const { return index; }
  void SetIndex(int value) { index = value; }
  const Weak<RectTransform>& GetMyRect();

  void SetParent(const Weak<Transform>& parent);
  /// Glides for a second to (x, -y) at that scale, and takes its place among its siblings at once.
  void SetPositon(float x, float y, float scareTimes, int order);
  void waits(int order);
  /// A routine that takes its place among its siblings half a second later.
  Frameloop wait(int order);
  void AddEventlistenr(const Callback<void(float)>& move) { MoveAction = move; }

  void OnDrag(PointerEventData& event) override { offX += event.delta.x; }
  void OnEndDrag(PointerEventData& event) override;

 private:
  Weak<RectTransform> myRect;
};

}  // namespace ostrel::ui
