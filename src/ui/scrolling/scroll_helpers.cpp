#include "ui/scrolling/scroll_helpers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/instantiate.h"
#include "engine/input/event_system.h"
#include "engine/math/scalar.h"
#include "engine/scene/game_time.h"
#include "engine/tween/tweens.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

constexpr float kMinMove = 9.9999994e-11f;

float SqrDistanceXY(Vector3 a, Vector3 b) { return (a.XY() - b.XY()).SqrMagnitude(); }

}  // namespace

// CenterOnChild

void CenterOnChild::Awake() {
  scroll = GetComponentInChildren<ScrollRect>();
  if (!scroll || !scroll->content) return;
  content = scroll->content;
  grid = content->GetNode()->GetComponent<GridLayoutGroup>();
}

void CenterOnChild::Start() {
  if (setIndexStart) {
    SetCenterIndex(setItemIndex);
  } else {
    StartFrameloop(ReCenterLater(), "reCenter");
  }
}

Frameloop CenterOnChild::ReCenterLater() {
  co_await WaitForSeconds(0.05f);
  reCenter();
}

int CenterOnChild::ActiveChildren() const {
  if (!content) return 0;
  int active = 0;
  for (int i = 0; i < content->GetChildCount(); ++i) {
    if (content->GetChild(i)->GetNode()->GetActiveInHierarchy()) ++active;
  }
  return active;
}

Vector3 CenterOnChild::CalPickingPoint() const {
  if (!scroll) return {};
  const Weak<RectTransform> view = scroll->GetRectTransform();
  const Vector2 size = view->GetRect().Size();
  const float w = size.x;
  const float h = size.y;
  if (centerMode == CenterMode::centerOnItem) {
    Vector2 cell;
    if (content && content->GetChildCount() > 0) {
      if (const auto first = content->GetChild(0)->GetNode()->GetRectTransform()) {
        cell = first->GetRect().Size();
      }
    }
    return view->TransformPoint({cell.x / 2 - w / 2, h / 2 - cell.y / 2, 0});
  }
  const Vector3 topLeft = view->TransformPoint({-w / 2, h / 2, 0});
  const Vector3 bottomRight = view->TransformPoint({w / 2, -h / 2, 0});
  return {(topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2, 0};
}

void CenterOnChild::CenterOn(const Weak<Transform>& target, Vector3 centerPos, int index) {
  if (!target || !scroll || !content) return;
  centeredObject = target->GetNode();
  const Weak<Transform> parent = content->GetParent();
  const Vector3 t =
      parent ? parent->InverseTransformPoint(target->GetPosition()) : target->GetPosition();
  const Vector3 c = parent ? parent->InverseTransformPoint(centerPos) : centerPos;
  targetPos = content->GetLocalPosition() +
              Vector3{scroll->horizontal ? c.x - t.x : 0, scroll->vertical ? c.y - t.y : 0, 0};
  centering = true;
  itemIndex = index;
  onCenterOn(index);
}

void CenterOnChild::reCenter() {
  if (!content) return;
  const Vector3 point = CalPickingPoint();
  int nearest = -1;
  float best = std::numeric_limits<float>::max();
  for (int i = 0; i < content->GetChildCount(); ++i) {
    const Weak<Transform> child = content->GetChild(i);
    if (!child->GetNode()->GetActiveInHierarchy()) continue;
    const float distance = SqrDistanceXY(child->GetPosition(), point);
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  if (nearest >= 0) CenterOn(content->GetChild(nearest), point, nearest);
}

void CenterOnChild::reCenter(float deltaX, float deltaY) {
  if (!content || !scroll) return;
  const Vector3 point = CalPickingPoint();
  const int active = ActiveChildren();
  // An empty content has nothing to centre on.
  if (active == 0) return;
  const int axis = scroll->horizontal ? 0 : 1;
  const float size = scroll->GetRectTransform()->GetRect().Size()[axis];
  const float enough = finishPos * size / static_cast<float>(active);
  const float delta = axis == 0 ? deltaX : deltaY;
  int index = itemIndex;
  if (delta < -enough) {
    if (itemIndex + 1 < active) index = itemIndex + 1;
  } else if (delta > enough) {
    if (itemIndex - 1 >= 0) index = itemIndex - 1;
  }
  if (index != itemIndex && index < content->GetChildCount()) {
    CenterOn(content->GetChild(index), point, index);
  } else if (centeredObject) {
    CenterOn(centeredObject->GetTransform(), point, itemIndex);
  }
}

void CenterOnChild::SetCenterIndex(int index) {
  const int active = ActiveChildren();
  if (active == 0) return;
  index = std::clamp(index, 0, active - 1);
  CenterOn(content->GetChild(index), CalPickingPoint(), index);
}

void CenterOnChild::CenterIndex(int index, bool setStart) {
  setItemIndex = index;
  setIndexStart = setStart;
  if (!setStart) SetCenterIndex(index);
}

void CenterOnChild::Update() {
  if (!centering || !content) return;
  if (setIndexStart) {
    content->SetLocalPosition(targetPos);
    setItemIndex = 0;
    setIndexStart = false;
  } else {
    const Vector3 old = content->GetLocalPosition();
    const float share = scalar::Clamp01(speed * Time::DeltaTime());
    content->SetLocalPosition(
        {old.x + (targetPos.x - old.x) * share, old.y + (targetPos.y - old.y) * share, 0});
  }
  const Vector3 now = content->GetLocalPosition();
  if (std::sqrt(SqrDistanceXY(now, targetPos)) < 0.01f) {
    content->SetLocalPosition(targetPos);
    centering = false;
  }
}

void CenterOnChild::OnBeginDrag(PointerEventData& /*event*/) {
  if (!content) return;
  startPos = content->GetLocalPosition();
  centering = false;
  targetPos = {};
}

void CenterOnChild::OnEndDrag(PointerEventData& /*event*/) {
  if (!content || !scroll) return;
  scroll->StopMovement();
  endPos = content->GetLocalPosition();
  if (centerCheckMode == CenterCheckMode::centerByMove) {
    reCenter(endPos.x - startPos.x, endPos.y - startPos.y);
  } else {
    reCenter();
  }
}

// ScrollRectEdge

void ScrollRectEdge::Update() {
  if (!ScrollRect_ || !ScrollRect_->content) return;
  const Vector2 position = ScrollRect_->content->GetAnchoredPosition();
  if ((position - mLastAnchoredPosition).SqrMagnitude() < kMinMove) return;
  mLastAnchoredPosition = position;
  CheckEdge();
}

void ScrollRectEdge::CheckEdge() {
  if (!ScrollRect_ || !ScrollRect_->content) return;
  const Weak<RectTransform> view = ScrollRect_->GetViewRect();
  const RectTransform::Corners viewCorners = view->GetLocalCorners();
  mCorners = ScrollRect_->content->GetWorldCorners();
  const Vector3 topRight = view->InverseTransformPoint(mCorners[2]);
  const Vector3 bottomLeft = view->InverseTransformPoint(mCorners[0]);
  const auto near = [this](float at, float edge) {
    return edge - Offset <= at && at <= edge + Offset;
  };
  const bool reached[4] = {near(topRight.y, viewCorners[2].y), near(bottomLeft.y, viewCorners[0].y),
                           near(topRight.x, viewCorners[2].x),
                           near(bottomLeft.x, viewCorners[0].x)};
  for (int edge = 0; edge < 4; ++edge) {
    if (mState[edge] || !reached[edge]) continue;
    if (!OnEdge.IsEmpty()) OnEdge(edge);
    mState[edge] = true;
  }
}

// ScrollViewEventBroadcast

void ScrollViewEventBroadcast::OnInitializePotentialDrag(PointerEventData& event) {
  mTempPos = event.position;
  Events::Execute<IInitializePotentialDragHandler>(scrollViewHorizontal, event);
  Events::Execute<IInitializePotentialDragHandler>(scrollVertical, event);
}

void ScrollViewEventBroadcast::OnBeginDrag(PointerEventData& event) {
  mTempPos = event.position - mTempPos;
  scrollObj = std::abs(mTempPos.x) > std::abs(mTempPos.y) ? scrollViewHorizontal : scrollVertical;
  Events::Execute<IBeginDragHandler>(scrollObj, event);
}

void ScrollViewEventBroadcast::OnDrag(PointerEventData& event) {
  Events::Execute<IDragHandler>(scrollObj, event);
}

void ScrollViewEventBroadcast::OnEndDrag(PointerEventData& event) {
  Events::Execute<IEndDragHandler>(scrollObj, event);
}

void ScrollViewEventBroadcast::OnScroll(PointerEventData& event) {
  Events::Execute<IScrollHandler>(scrollObj, event);
}

// SuperListLayoutGroup

void SuperListLayoutGroup::Awake() {
  if (IsInitialized) return;
  IsInitialized = true;
  InitComponent();
  CalculateCount();
  CreateItemList();
}

void SuperListLayoutGroup::InitComponent() {
  if (!ItemLayoutGroup && Content) {
    ItemLayoutGroup = Content->GetNode()->GetComponent<LinearLayoutGroup>();
  }
}

void SuperListLayoutGroup::CalculateCount() {
  if (!ItemLayoutGroup || !Content || !Template) return;
  const bool across = Cast<HorizontalLayoutGroup>(ItemLayoutGroup.Get()) != nullptr;
  const RectOffset padding = ItemLayoutGroup->GetPadding();
  const Weak<RectTransform> item = Template->GetRectTransform();
  const float size = across ? Content->GetRect().width : Content->GetRect().height;
  const float margin =
      static_cast<float>(across ? padding.left + padding.right : padding.top + padding.bottom);
  const float length = item ? (across ? item->GetSizeDelta().x : item->GetSizeDelta().y) : 0;
  const float step = ItemLayoutGroup->GetSpacing() + length;
  if (!(step > 0)) {
    Throw(ErrorKind::Argument, "SuperListLayoutGroup needs items or spacing of some size");
  }
  Count = std::max(0, Truncate<int>((size - margin - length) / step) + 1);
}

void SuperListLayoutGroup::CreateItemList() {
  ItemList.clear();
  if (!Template || !Content) return;
  for (int i = 0; i < Count; ++i) ItemList.push_back(Instantiate(*Template, Content));
}

// PageItem

const Weak<RectTransform>& PageItem::GetMyRect() {
  if (!myRect) myRect = GetRectTransform();
  return myRect;
}

void PageItem::SetParent(const Weak<Transform>& parent) { GetTransform()->SetParent(parent); }

void PageItem::SetPositon(float x, float y, float scareTimes, int order) {
  RectTransform& rect = *GetMyRect();
  Tweens::AnchorMoveAxis(rect, 0, x, 1);
  Tweens::AnchorMoveAxis(rect, 1, -y, 1);
  Tweens::Scale(rect, {scareTimes, scareTimes, 0}, 1);
  waits(order);
}

void PageItem::waits(int order) { GetTransform()->SetSiblingIndex(order); }

Frameloop PageItem::wait(int order) {
  co_await WaitForSeconds(0.5f);
  waits(order);
}

void PageItem::OnEndDrag(PointerEventData& /*event*/) {
  if (auto move = MoveAction) move(offX);
  offX = 0;
}

// Descriptions

void CenterOnChild::Describe(TypeBuilder<CenterOnChild>& type) {
  type.Field("centeredObject", &Self::centeredObject).Transient().Hidden();
  type.Field("centerMode", &Self::centerMode).Hidden();
  type.Field("scroll", &Self::scroll).Transient().Hidden();
  type.Field("grid", &Self::grid).Transient().Hidden();
  type.Field("content", &Self::content).Transient().Hidden();
  type.Field("itemIndex", &Self::itemIndex).Transient().Hidden();
  type.Field("setItemIndex", &Self::setItemIndex).Transient().Hidden();
  type.Field("setIndexStart", &Self::setIndexStart).Transient().Hidden();
  type.Field("startPos", &Self::startPos).Transient().Hidden();
  type.Field("endPos", &Self::endPos).Transient().Hidden();
  type.Field("targetPos", &Self::targetPos).Transient().Hidden();
  type.Field("centering", &Self::centering).Transient().Hidden();
  type.Field("onCenterOn", &Self::onCenterOn)
      .Field("centerCheckMode", &Self::centerCheckMode)
      .Field("speed", &Self::speed)
      .Field("finishPos", &Self::finishPos)
      .Method("CenterIndex", &Self::CenterIndex)
      .Method("SetCenterIndex", &Self::SetCenterIndex)
      .Method("reCenter", Overload<>(&Self::reCenter))
      .Method("reCenter", Overload<float, float>(&Self::reCenter))
      .Method("CenterOn", Overload<const Weak<Transform>&, Vector3, int>(&Self::CenterOn))
      .Method("CenterOn", Overload<const Weak<Transform>&>(&Self::CenterOn))
      .Method("CalPickingPoint", &Self::CalPickingPoint)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnEndDrag", &Self::OnEndDrag);
}

void ScrollRectEdge::Describe(TypeBuilder<ScrollRectEdge>& type) {
  type.Field("mLastAnchoredPosition", &Self::mLastAnchoredPosition).Transient().Hidden();
  type.Field("ScrollRect", &Self::ScrollRect_)
      .Field("Offset", &Self::Offset)
      .Field("OnEdge", &Self::OnEdge)
      .Method("ResetState", &Self::ResetState)
      .Method("CheckEdge", &Self::CheckEdge);
}

void ScrollViewEventBroadcast::Describe(TypeBuilder<ScrollViewEventBroadcast>& type) {
  type.Field("mTempPos", &Self::mTempPos).Transient().Hidden();
  type.Field("scrollObj", &Self::scrollObj).Transient().Hidden();
  type.Field("scrollViewHorizontal", &Self::scrollViewHorizontal).Hidden();
  type.Field("scrollVertical", &Self::scrollVertical).Hidden();
}

void NotScrollView::Describe(TypeBuilder<NotScrollView>& /*type*/) {}

void SuperListLayoutGroup::Describe(TypeBuilder<SuperListLayoutGroup>& type) {
  type.Field("IsInitialized", &Self::IsInitialized).Transient().Hidden();
  type.Field("Template", &Self::Template)
      .Field("Content", &Self::Content)
      .Field("ItemLayoutGroup", &Self::ItemLayoutGroup)
      .Field("Count", &Self::Count)
      .Transient()
      .ReadOnly()
      .Field("ItemList", &Self::ItemList)
      .Transient()
      .Method("CreateItemList", &Self::CreateItemList)
      .Method("CalculateCount", &Self::CalculateCount)
      .Method("InitComponent", &Self::InitComponent);
}

void PageItem::Describe(TypeBuilder<PageItem>& type) {
  type.Field("X", &Self::X).Hidden();
  type.Field("ScareTimes", &Self::ScareTimes).Hidden();
  type.Field("offX", &Self::offX).Transient().Hidden();
  type.Field("MoveAction", &Self::MoveAction).Hidden();
  type.Field("index", &Self::index)
      .Property("Index", &Self::GetIndex, &Self::SetIndex)
      .Transient()
      .Property("MyRect", &Self::GetMyRect)
      .Method("SetParent", &Self::SetParent)
      .Method("SetPositon", &Self::SetPositon)
      .Method("waits", &Self::waits)
      .Method("wait", [](Self& self, int order) { self.StartFrameloop(self.wait(order)); })
      .Method("AddEventlistenr", &Self::AddEventlistenr)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnEndDrag", &Self::OnEndDrag);
}

}  // namespace ostrel::ui
