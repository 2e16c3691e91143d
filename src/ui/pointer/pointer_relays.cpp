/*
 * Takes the UI events of a node and either hands them to bound handler lists or passes them on to
 * the next node below that a raycast finds. Each kind is gated by a bit of `handlerState`. A
 * passed event goes from an On method to PassOnHere or PassOn, which pick the target with Below,
 * and then to Hand, which executes the handler there. Hand records event and node on a stack
 * shared by all broadcasters, and Below reads it to skip relays already on the path.
 */
#include "ui/pointer/pointer_relays.h"

#include <algorithm>
#include <optional>

#include "base/scope_exit.h"
#include "engine/input/event_system.h"
#include "reflect/type_builder.h"
#include "ui/buttons/buttons.h"

namespace ostrel::ui {
namespace {

// The shift count is cut to 0 to 31, since a longer shift is undefined: number 10 gives 1024, and
// 32 would wrap round to bit 0.
uint32_t BitOf(int type) { return 1u << (static_cast<uint32_t>(type) & 31u); }

// Leaves the other bits as they were: with mask 1, switching number 4 on gives 17, and switching
// it off again gives 1.
void SwitchBit(int& mask, int type, bool on) {
  const auto bits = static_cast<uint32_t>(mask);
  mask = static_cast<int>(on ? bits | BitOf(type) : bits & ~BitOf(type));
}

bool HasBit(int mask, int type) { return (static_cast<uint32_t>(mask) & BitOf(type)) != 0; }

// Without a current event system the list stays empty, which callers read as no hit at all.
void RaycastAt(Vector2 position, std::vector<RaycastResult>& hits) {
  hits.clear();
  if (const Weak<EventSystem> system = EventSystem::GetCurrent())
    system->RaycastAll(position, hits);
}

/// The relays that are passing an event on now, each with the event: one that it reaches again
/// passes it no further, so that no scene can make an event go round.
struct Passing {
  const BaseEventData* event;
  const StageNode* node;
};
// One stack for all broadcasters, because a round trip can run through several of them. Calls
// nest, so the last entry is the innermost relay.
std::vector<Passing>& PassingNow() {
  static std::vector<Passing> passing;
  return passing;
}

// Both event and node must match, so a relay busy with one event can still pass on another that a
// handler raises meanwhile.
bool IsPassing(const BaseEventData& event, const StageNode* node) {
  return std::ranges::any_of(PassingNow(), [&](const Passing& relay) {
    return relay.event == &event && relay.node == node;
  });
}

/// The hit right below this node's own, when there is one; hits of this node, and of relays that
/// the event has passed through on its way here, are no such hit.
std::optional<RaycastResult> Below(const StageNode* own, const BaseEventData& event,
                                   const std::vector<RaycastResult>& hits) {
  // Later hits in the list count as lower. With relays A and B over a button C the list is A, B,
  // C: A hands to B, which looks after its own entry and finds C. If B's raycast gave B, A, C
  // instead, B would skip A, which is still passing the event.
  const auto at =
      std::ranges::find_if(hits, [own](const RaycastResult& hit) { return hit.node.Get() == own; });
  // A node that the raycast missed has no place to count from, so it passes nothing on.
  if (at == hits.end()) return std::nullopt;
  const auto below = std::find_if(at + 1, hits.end(), [&](const RaycastResult& hit) {
    return hit.node.Get() != own && !IsPassing(event, hit.node.Get());
  });
  if (below == hits.end()) return std::nullopt;
  return *below;
}

}  // namespace

// The event handler.

void OstrelEventHandler::SetHandlerState(EventHandlerType type, bool isSate) {
  SwitchBit(handlerState, static_cast<int>(type), isSate);
}

bool OstrelEventHandler::IsState(EventHandlerType type) const {
  return HasBit(handlerState, static_cast<int>(type));
}

// Raycasts afresh and accepts a hit of this node anywhere in the list, so a node covered by others
// still counts.
bool OstrelEventHandler::IsRayResult() {
  if (!mLastPointerEventData) return false;
  RaycastAt(mLastPointerEventData->position, raycastResults);
  const StageNode* own = GetNode().Get();
  const bool isHit = std::ranges::any_of(
      raycastResults, [own](const RaycastResult& hit) { return hit.node.Get() == own; });
  raycastResults.clear();
  return isHit;
}

void OstrelEventHandler::Relay(EventHandlerType type, OstrelEventDataEvent& event,
                               PointerEventData& data) {
  // Stored before the mask test, so IsRayResult has a position even when this kind is switched
  // off. The event object is held, not a copy of its position, so a later change to it shows
  // there.
  mLastPointerEventData = Ref<PointerEventData>(&data);
  if (IsState(type)) event(data);
}

// For kinds whose handlers take no data; unlike Relay it leaves the last pointer event alone.
void OstrelEventHandler::Raise(EventHandlerType type, const OstrelEvent& event) const {
  if (IsState(type)) event();
}

using Kind = OstrelEventHandler::EventHandlerType;

void OstrelEventHandler::OnPointerEnter(PointerEventData& event) {
  Relay(Kind::PointerEnterHandler, pointerEnter, event);
}
void OstrelEventHandler::OnPointerExit(PointerEventData& event) {
  Relay(Kind::PointerExitHandler, pointerExit, event);
}
void OstrelEventHandler::OnPointerDown(PointerEventData& event) {
  Relay(Kind::PointerDownHandler, pointerDown, event);
}
void OstrelEventHandler::OnPointerUp(PointerEventData& event) {
  Relay(Kind::PointerUpHandler, pointerUp, event);
}
void OstrelEventHandler::OnPointerClick(PointerEventData& event) {
  Relay(Kind::PointerClickHandler, pointerClick, event);
}
void OstrelEventHandler::OnInitializePotentialDrag(PointerEventData& event) {
  Relay(Kind::InitializePotentialDragHandler, initializePotentialDrag, event);
}
void OstrelEventHandler::OnBeginDrag(PointerEventData& event) {
  Relay(Kind::BeginDragHandler, beginDrag, event);
}
void OstrelEventHandler::OnDrag(PointerEventData& event) { Relay(Kind::DragHandler, drag, event); }
void OstrelEventHandler::OnEndDrag(PointerEventData& event) {
  Relay(Kind::EndDragHandler, endDrag, event);
}
void OstrelEventHandler::OnDrop(PointerEventData& event) { Relay(Kind::DropHandler, drop, event); }
void OstrelEventHandler::OnScroll(PointerEventData& event) {
  Relay(Kind::ScrollHandler, scroll, event);
}
void OstrelEventHandler::OnUpdateSelected(BaseEventData&) {
  Raise(Kind::UpdateSelectedHandler, updateSelected);
}
void OstrelEventHandler::OnSelect(BaseEventData&) { Raise(Kind::SelectHandler, select); }
void OstrelEventHandler::OnDeselect(BaseEventData&) { Raise(Kind::DeselectHandler, deselect); }
// Calls its list directly, because Relay takes and stores a PointerEventData.
void OstrelEventHandler::OnMove(AxisEventData& event) {
  if (IsState(Kind::MoveHandler)) move(event);
}
void OstrelEventHandler::OnSubmit(BaseEventData&) { Raise(Kind::SubmitHandler, submit); }
void OstrelEventHandler::OnCancel(BaseEventData&) { Raise(Kind::CancelHandler, cancel); }

// Both spellings of an event point to the same member, so a handler bound under one name is also
// in the list seen under the other.
void OstrelEventHandler::Describe(TypeBuilder<OstrelEventHandler>& type) {
  using Self = OstrelEventHandler;
  type.Field("handlerState", &Self::handlerState);
  // Each event also goes by its capitalised name.
  type.Field("beginDrag", &Self::beginDrag)
      .Field("BeginDrag", &Self::beginDrag)
      .Field("drag", &Self::drag)
      .Field("Drag", &Self::drag)
      .Field("endDrag", &Self::endDrag)
      .Field("EndDrag", &Self::endDrag)
      .Field("drop", &Self::drop)
      .Field("Drop", &Self::drop)
      .Field("pointerEnter", &Self::pointerEnter)
      .Field("PointerEnter", &Self::pointerEnter)
      .Field("pointerExit", &Self::pointerExit)
      .Field("PointerExit", &Self::pointerExit)
      .Field("pointerDown", &Self::pointerDown)
      .Field("PointerDown", &Self::pointerDown)
      .Field("pointerUp", &Self::pointerUp)
      .Field("PointerUp", &Self::pointerUp)
      .Field("pointerClick", &Self::pointerClick)
      .Field("PointerClick", &Self::pointerClick)
      .Field("initializePotentialDrag", &Self::initializePotentialDrag)
      .Field("InitializePotentialDrag", &Self::initializePotentialDrag)
      .Field("scroll", &Self::scroll)
      .Field("Scroll", &Self::scroll)
      .Field("updateSelected", &Self::updateSelected)
      .Field("UpdateSelected", &Self::updateSelected)
      .Field("select", &Self::select)
      .Field("Select", &Self::select)
      .Field("deselect", &Self::deselect)
      .Field("Deselect", &Self::deselect)
      .Field("move", &Self::move)
      .Field("Move", &Self::move)
      .Field("submit", &Self::submit)
      .Field("Submit", &Self::submit)
      .Field("cancel", &Self::cancel)
      .Field("Cancel", &Self::cancel);
  type.Method("SetHandlerState", &Self::SetHandlerState)
      .Method("IsState", &Self::IsState)
      .Method("IsRayResult", &Self::IsRayResult)
      .Method("OnPointerEnter", &Self::OnPointerEnter)
      .Method("OnPointerExit", &Self::OnPointerExit)
      .Method("OnPointerDown", &Self::OnPointerDown)
      .Method("OnPointerUp", &Self::OnPointerUp)
      .Method("OnPointerClick", &Self::OnPointerClick)
      .Method("OnInitializePotentialDrag", &Self::OnInitializePotentialDrag)
      .Method("OnBeginDrag", &Self::OnBeginDrag)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnEndDrag", &Self::OnEndDrag)
      .Method("OnDrop", &Self::OnDrop)
      .Method("OnScroll", &Self::OnScroll)
      .Method("OnUpdateSelected", &Self::OnUpdateSelected)
      .Method("OnSelect", &Self::OnSelect)
      .Method("OnDeselect", &Self::OnDeselect)
      .Method("OnMove", &Self::OnMove)
      .Method("OnSubmit", &Self::OnSubmit)
      .Method("OnCancel", &Self::OnCancel);
}

// The broadcaster.

void OstrelEventBroadcast::SetHandlerState(BroadcastHandlerType type, bool isSate) {
  SwitchBit(handlerState, static_cast<int>(type), isSate);
}

bool OstrelEventBroadcast::IsState(BroadcastHandlerType type) const {
  return HasBit(handlerState, static_cast<int>(type));
}

// The node below may pass the event on again, and raycast: nothing is walked while it runs.
template <class Handler>
void OstrelEventBroadcast::PassOn(const std::vector<RaycastResult>& results,
                                  PointerEventData& event) const {
  // Tests no bit and does no raycast: the callers check the mask and choose the results.
  const std::optional<RaycastResult> below = Below(GetNode().Get(), event, results);
  if (!below) return;
  Hand<Handler>(*below, event);
}

template <class Handler>
void OstrelEventBroadcast::PassOnHere(BroadcastHandlerType type, PointerEventData& event) {
  if (!IsState(type)) return;
  RaycastAt(event.position, raycastResults);
  const std::optional<RaycastResult> below = Below(GetNode().Get(), event, raycastResults);
  // Cleared before the handler runs, since that handler may lead back here and refill this same
  // list; `below` is already a copy.
  raycastResults.clear();
  if (below) Hand<Handler>(*below, event);
}

template <class Handler>
void OstrelEventBroadcast::Hand(const RaycastResult& below, PointerEventData& event) const {
  // Lets the receiver find its own hit in the event instead of the overlay's. Along a chain of
  // relays each one overwrites it, and the event keeps the last.
  event.pointerCurrentRaycast = below;
  PassingNow().push_back({&event, GetNode().Get()});
  // Pops on every way out, also when a handler throws. Deeper calls have removed their entries by
  // then, so the last one is this call's.
  const ScopeExit passed([] { PassingNow().pop_back(); });
  Events::Execute<Handler>(below.node, event);
}

using Broadcast = OstrelEventBroadcast::BroadcastHandlerType;

void OstrelEventBroadcast::OnPointerEnter(PointerEventData& event) {
  PassOnHere<IPointerEnterHandler>(Broadcast::PointerEnterHandler, event);
}
void OstrelEventBroadcast::OnPointerExit(PointerEventData& event) {
  PassOnHere<IPointerExitHandler>(Broadcast::PointerExitHandler, event);
}
void OstrelEventBroadcast::OnPointerDown(PointerEventData& event) {
  PassOnHere<IPointerDownHandler>(Broadcast::PointerDownHandler, event);
}
void OstrelEventBroadcast::OnPointerUp(PointerEventData& event) {
  PassOnHere<IPointerUpHandler>(Broadcast::PointerUpHandler, event);
}
void OstrelEventBroadcast::OnPointerClick(PointerEventData& event) {
  // Tested here as well as in PassOnHere, because a click that is switched off must leave
  // NormalClick untouched. The flag has to fall before the pass, or the button below would still
  // read true.
  if (!IsState(Broadcast::PointerClickHandler)) return;
  DelayResetClickState::DelayReset();
  PassOnHere<IPointerClickHandler>(Broadcast::PointerClickHandler, event);
}
void OstrelEventBroadcast::OnInitializePotentialDrag(PointerEventData& event) {
  PassOnHere<IInitializePotentialDragHandler>(Broadcast::InitializePotentialDragHandler, event);
}
void OstrelEventBroadcast::OnBeginDrag(PointerEventData& event) {
  if (!IsState(Broadcast::BeginDragHandler)) return;
  // This list serves the whole drag, as OnDrag and OnEndDrag do no raycast. With this bit off it
  // is not filled, so once an earlier drag has ended, those two find no target even with their own
  // bits on.
  RaycastAt(event.position, dragResults);
  PassOn<IBeginDragHandler>(dragResults, event);
}
void OstrelEventBroadcast::OnDrag(PointerEventData& event) {
  if (IsState(Broadcast::DragHandler)) PassOn<IDragHandler>(dragResults, event);
}
void OstrelEventBroadcast::OnEndDrag(PointerEventData& event) {
  // Looked up and copied first, because the list is then emptied whatever the mask says. Hits left
  // in it could otherwise receive a later drag that began with its bit off.
  const std::optional<RaycastResult> below = Below(GetNode().Get(), event, dragResults);
  dragResults.clear();
  if (below && IsState(Broadcast::EndDragHandler)) Hand<IEndDragHandler>(*below, event);
}
// A drop is raycast at its own position, not taken from the drag's saved list.
void OstrelEventBroadcast::OnDrop(PointerEventData& event) {
  PassOnHere<IDropHandler>(Broadcast::DropHandler, event);
}
void OstrelEventBroadcast::OnScroll(PointerEventData& event) {
  PassOnHere<IScrollHandler>(Broadcast::ScrollHandler, event);
}

void OstrelEventBroadcast::Describe(TypeBuilder<OstrelEventBroadcast>& type) {
  using Self = OstrelEventBroadcast;
  type.Field("handlerState", &Self::handlerState)
      .Method("SetHandlerState", &Self::SetHandlerState)
      .Method("IsState", &Self::IsState);
}

void OstrelEventBroadcast::DelayResetClickState::DelayReset() {
  // The flag falls at each passed click, while the node that raises it again is made only when
  // `instance` is empty.
  OstrelButton::NormalClick = false;
  if (instance) return;
  const Weak<StageNode> node = StageNode::Create("DelayResetClickState");
  node->SetHidden(true);
  // A scene change could otherwise remove the node before its Update has put the flag back.
  node->KeepAcrossScenes();
  instance = node->AddComponent<DelayResetClickState>();
}

void OstrelEventBroadcast::DelayResetClickState::Update() { OstrelButton::NormalClick = true; }

void OstrelEventBroadcast::DelayResetClickState::Describe(TypeBuilder<DelayResetClickState>& type) {
  type.StaticField("instance", &instance).StaticMethod("DelayReset", &DelayReset);
}

}  // namespace ostrel::ui
