#include "ui/drag/drag_and_drop.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/log/log.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/console.h"
#include "host/launcher.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

void RaycastAt(Vector2 position, std::vector<RaycastResult>& hits) {
  hits.clear();
  if (const Weak<EventSystem> system = EventSystem::GetCurrent())
    system->RaycastAll(position, hits);
}

bool IsAnyTouchHeld() {
  for (const Touch& touch : Input::Touches()) {
    if (!touch.HasEnded()) return true;
  }
  return false;
}

}  // namespace

// The drag.

bool OstrelDrag::AutoAddCanvas() {
  for (Weak<Transform> at = GetNode()->GetTransform(); at; at = at->GetParent()) {
    if (!at->GetNode()->GetComponent<Canvas>()) continue;
    canvasRectangle = at->GetNode()->GetRectTransform();
    return true;
  }
  return false;
}

void OstrelDrag::SetMoveTransform(const Weak<StageNode>& node) {
  if (node == moveTransform) return;
  moveTransform = node;
  mMoveTransform = moveTransform ? moveTransform : GetNode();
}

void OstrelDrag::Awake() { mMoveTransform = moveTransform ? moveTransform : GetNode(); }

bool OstrelDrag::ToCanvas(const PointerEventData& event, Vector2& point) const {
  if (!canvasRectangle) return false;
  RectUtility::ScreenPointToLocalPoint(*canvasRectangle, event.position,
                                       event.GetPressEventCamera(), point);
  return true;
}

Vector2 OstrelDrag::CurrentPosition() const {
  if (isRectangle) return mMoveTransform->GetRectTransform()->GetAnchoredPosition();
  const Vector3 local = mMoveTransform->GetTransform()->GetLocalPosition();
  return {local.x, local.y};
}

void OstrelDrag::ComputePositions() {
  ToCanvas(*mLastPointerEventData, beginDragPostion);
  if (isMoveSelf && mMoveTransform) offset = CurrentPosition() - beginDragPostion;
}

void OstrelDrag::OnBeginDrag(PointerEventData& event) {
  if (!IsActive()) return;
  mLastPointerEventData = Ref<PointerEventData>(&event);
  if (!canvasRectangle) return Log::Error("必须在canvasRectangle上挂载Canvas");
  if (isMoveSelf && mMoveTransform && mMoveTransform->GetRectTransform()) isRectangle = true;
  mIsDrag = true;
  hoverObj = nullptr;
  DoBeginDrag(event);
}

void OstrelDrag::DoBeginDrag(PointerEventData&) {
  ComputePositions();
  beginDrag(beginDragPostion.x, beginDragPostion.y, 0, 0);
}

void OstrelDrag::OnDrag(PointerEventData& event) {
  if (!IsActive() || !mIsDrag) return;
  mLastPointerEventData = Ref<PointerEventData>(&event);
  if (!ToCanvas(event, targetPostion)) return;
  DoDrag(event);
  UpdateHover(event);
}

void OstrelDrag::DoDrag(PointerEventData& event) {
  if (isMoveSelf && mMoveTransform) {
    const Vector2 current = CurrentPosition();
    const Vector2 moved{isMoveX ? targetPostion.x + offset.x : current.x,
                        isMoveY ? targetPostion.y + offset.y : current.y};
    if (isRectangle) {
      mMoveTransform->GetRectTransform()->SetAnchoredPosition(moved);
    } else {
      mMoveTransform->GetTransform()->SetLocalPosition({moved.x, moved.y, 0});
    }
  }
  drag(targetPostion.x, targetPostion.y, event.delta.x, event.delta.y);
}

// The list is read through before any handler runs, since a handler may drag or raycast too.
void OstrelDrag::UpdateHover(PointerEventData& event) {
  RaycastAt(event.position, raycastResults);
  const bool isAlone = raycastResults.size() == 1;
  const auto candidate = std::ranges::find_if(
      raycastResults, [&](const RaycastResult& hit) { return hit.node != event.pointerDrag; });
  const std::optional<RaycastResult> hit =
      candidate == raycastResults.end() ? std::nullopt : std::optional(*candidate);
  raycastResults.clear();
  if (isAlone && hoverObj) {
    Events::Execute<IPointerExitHandler>(std::exchange(hoverObj, nullptr), event);
  }
  if (!hit) return;
  event.pointerCurrentRaycast = *hit;
  if (hit->node == hoverObj) return;
  if (hoverObj) Events::Execute<IPointerExitHandler>(hoverObj, event);
  Events::Execute<IPointerEnterHandler>(hit->node, event);
  hoverObj = hit->node;
}

void OstrelDrag::OnEndDrag(PointerEventData& event) {
  if (!std::exchange(mIsDrag, false) || !IsActive()) return;
  mLastPointerEventData = Ref<PointerEventData>(&event);
  if (!ToCanvas(event, targetPostion)) return;
  DoEndDrag(event);
  PassDropOn(event);
  hoverObj = nullptr;
}

void OstrelDrag::DoEndDrag(PointerEventData& event) {
  endDrag(targetPostion.x, targetPostion.y, event.delta.x, event.delta.y);
}

/// To what lies right below this node; the event's current raycast stays as it is.
void OstrelDrag::PassDropOn(PointerEventData& event) {
  RaycastAt(event.position, raycastResults);
  Weak<StageNode> below;
  for (size_t index = 0; index + 1 < raycastResults.size() && !below; ++index) {
    if (raycastResults[index].node == GetNode()) below = raycastResults[index + 1].node;
  }
  raycastResults.clear();
  if (below) Events::Execute<IDropHandler>(below, event);
}

// A mouse drag counts as a held touch, so only fingers that have all left end a drag here.
void OstrelDrag::Update() {
  if (!mIsDrag || IsAnyTouchHeld() || !mLastPointerEventData) return;
  const Ref<PointerEventData> last = mLastPointerEventData;
  OnEndDrag(*last);
}

void OstrelDrag::OnTransformParentChanged() {
  if (mLastPointerEventData && canvasRectangle) ComputePositions();
}

void OstrelDrag::Describe(TypeBuilder<OstrelDrag>& type) {
  using Self = OstrelDrag;
  type.StaticField("MOVE_X", &MOVE_X)
      .StaticField("MOVE_Y", &MOVE_Y)
      .Field("moveTransform", &Self::moveTransform)
      .Private()
      .Property("MoveTransform", &Self::GetMoveTransform, &Self::SetMoveTransform)
      .Field("isMoveSelf", &Self::isMoveSelf)
      .Field("IsMoveSelf", &Self::isMoveSelf)
      .Transient()
      .Field("isForceLo", &Self::isForceLo)
      .Field("canvasRectangle", &Self::canvasRectangle)
      .Field("CanvasRectangle", &Self::canvasRectangle)
      .Transient()
      .Field("beginDrag", &Self::beginDrag)
      .Field("BeginDrag", &Self::beginDrag)
      .Field("drag", &Self::drag)
      .Field("Drag", &Self::drag)
      .Field("endDrag", &Self::endDrag)
      .Field("EndDrag", &Self::endDrag)
      .Field("isMoveX", &Self::isMoveX)
      .Field("IsMoveX", &Self::isMoveX)
      .Transient()
      .Field("isMoveY", &Self::isMoveY)
      .Field("IsMoveY", &Self::isMoveY)
      .Transient()
      .Method("AutoAddCanvas", &Self::AutoAddCanvas)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnEndDrag", &Self::OnEndDrag);
}

// The rotation.

void OstrelDragRotation::DoBeginDrag(PointerEventData&) { beginDrag(0, 0, 0, 0); }

void OstrelDragRotation::DoDrag(PointerEventData& event) {
  const Vector3 axis = mDirection == yDirection ? Vector3{-1, 0, 0} : Vector3{0, -1, 0};
  const float amount = mDeltaValue == deltaY ? event.delta.y : event.delta.x;
  if (moveRectangle) {
    GetNode()->GetTransform()->Rotate(axis * (amount * mDelta),
                                      mSpace == self ? Space::Self : Space::World);
  }
  drag(0, 0, event.delta.x, event.delta.y);
}

void OstrelDragRotation::DoEndDrag(PointerEventData& event) {
  endDrag(0, 0, event.delta.x, event.delta.y);
}

void OstrelDragRotation::Describe(TypeBuilder<OstrelDragRotation>& type) {
  using Self = OstrelDragRotation;
  type.Constant("xDirection", xDirection)
      .Constant("yDirection", yDirection)
      .Constant("deltaX", deltaX)
      .Constant("deltaY", deltaY)
      .Constant("word", word)
      .Constant("self", self)
      .Field("moveRectangle", &Self::moveRectangle)
      .Field("MoveRectangle", &Self::moveRectangle)
      .Transient()
      .Field("mDirection", &Self::mDirection)
      .Field("Direction", &Self::mDirection)
      .Transient()
      .Field("mDeltaValue", &Self::mDeltaValue)
      .Field("DeltaValue", &Self::mDeltaValue)
      .Transient()
      .Field("mDelta", &Self::mDelta)
      .Field("Delta", &Self::mDelta)
      .Transient()
      .Field("mSpace", &Self::mSpace)
      .Field("Space", &Self::mSpace)
      .Transient();
}

// The drop target.

void OstrelDrop::OnDrop(PointerEventData& event) { drop(event.pointerDrag); }

void OstrelDrop::OnPointerEnter(PointerEventData& event) {
  if (event.dragging) pointerEnter(event.pointerDrag);
}

void OstrelDrop::OnPointerExit(PointerEventData& event) {
  if (event.dragging) pointerExit(event.pointerDrag);
}

void OstrelDrop::Describe(TypeBuilder<OstrelDrop>& type) {
  using Self = OstrelDrop;
  type.Field("drop", &Self::drop)
      .Field("Drop", &Self::drop)
      .Field("pointerEnter", &Self::pointerEnter)
      .Field("PointerEnter", &Self::pointerEnter)
      .Field("pointerExit", &Self::pointerExit)
      .Field("PointerExit", &Self::pointerExit)
      .Method("OnDrop", &Self::OnDrop);
}

// The sender.

namespace {

bool Contains(const Component& target, Vector2 screenPoint) {
  const Weak<RectTransform> rect = target.GetNode()->GetRectTransform();
  const Weak<host::Launcher> launcher = host::Launcher::Instance();
  return rect && RectUtility::ContainsScreenPoint(*rect, screenPoint,
                                                  launcher ? launcher->uiCamera : nullptr);
}

}  // namespace

void UIDragEventSender::OnBeginDrag(PointerEventData& event) {
  if (!drag || !Contains(*drag, event.position)) return;
  isStartDrag = true;
  drag->OnBeginDrag(event);
}

void UIDragEventSender::OnDrag(PointerEventData& event) {
  if (isStartDrag && drag) drag->OnDrag(event);
}

void UIDragEventSender::OnEndDrag(PointerEventData& event) {
  if (!isStartDrag || !drag) return;
  if (drop && Contains(*drop, event.position)) drop->OnDrop(event);
  drag->OnEndDrag(event);
  isStartDrag = false;
}

void UIDragEventSender::Describe(TypeBuilder<UIDragEventSender>& type) {
  type.Field("drag", &UIDragEventSender::drag)
      .Field("drop", &UIDragEventSender::drop)
      .Field("isStartDrag", &UIDragEventSender::isStartDrag)
      .ReadOnly();
}

// The lift out of a list.

void ImageDrag::Awake() {
  Input::multiTouchEnabled = false;
  _isDragItem = false;
}

bool ImageDrag::PointerInWorld(const PointerEventData& event, Vector3& point) const {
  const Weak<RectTransform> rect = GetNode()->GetRectTransform();
  return rect &&
         RectUtility::ScreenPointToWorldPoint(*rect, event.position, Camera::GetMain(), point);
}

void ImageDrag::OnBeginDrag(PointerEventData& event) {
  // Without a touch, the event's own delta tells the direction.
  const Vector2 delta = Input::GetTouchCount() > 0 ? Input::GetTouch(0).deltaPosition : event.delta;
  _isDragItem = std::abs(delta.x) < std::abs(delta.y);
  if (!_isDragItem) {
    if (_scrollRect) _scrollRect->OnBeginDrag(event);
    return;
  }
  const Weak<Transform> own = GetNode()->GetTransform();
  if (_panel) own->SetParent(_panel->GetTransform(), true);
  own->SetAsLastSibling();
  Vector3 point;
  if (PointerInWorld(event, point)) _touchOffset = own->GetPosition() - point;
}

void ImageDrag::OnDrag(PointerEventData& event) {
  if (!_isDragItem) {
    if (_scrollRect) _scrollRect->OnDrag(event);
    return;
  }
  Vector3 point;
  if (PointerInWorld(event, point)) GetNode()->GetTransform()->SetPosition(point + _touchOffset);
}

void ImageDrag::OnEndDrag(PointerEventData& event) {
  if (!_isDragItem) {
    if (_scrollRect) _scrollRect->OnEndDrag(event);
    return;
  }
  Console::Log("--------拖拽子物体结束-----------");
}

void ImageDrag::Describe(TypeBuilder<ImageDrag>& type) {
  type.Field("_panel", &ImageDrag::_panel)
      .Field("_scrollRect", &ImageDrag::_scrollRect)
      .Field("_touchOffset", &ImageDrag::_touchOffset)
      .Transient()
      .Field("_isDragItem", &ImageDrag::_isDragItem)
      .Transient();
}

}  // namespace ostrel::ui
