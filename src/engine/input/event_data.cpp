/*
 * Delivers an event to the listening components of one node, and finds the nearest node, from a
 * given one upwards, that has a taker. Handlers may deliver further events from inside a call, so
 * Deliver counts how deep and how many deliveries one outermost delivery leads to, and drops those
 * past the limits in Events. The counters are plain globals without a lock, so deliveries belong
 * on the main thread. The Describe methods give the event types' fields and methods to reflection.
 */
#include "engine/input/event_data.h"

#include <fmt/format.h>

#include <utility>

#include "base/scope_exit.h"
#include "engine/render/camera.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// A component that is not a Behaviour does not listen, and neither does one that is disabled or
// inactive.
bool IsListening(Component& component) {
  const auto* behaviour = Cast<Behaviour>(&component);
  return behaviour && behaviour->IsActiveAndEnabled();
}

/// Deliveries on the main thread's stack now.
int nesting = 0;

/// For the outermost delivery now running: what it has led to, and whether it was too deep once.
int passedOn = 0;
bool wasTooDeep = false;

void StartRound() {
  passedOn = 0;
  wasTooDeep = false;
}

bool IsTooDeep(const StageNode& node) {
  if (nesting < Events::kMaxNesting) return false;
  // The flag is raised by the first drop of a round, so later ones are silent; a circle that
  // branches could otherwise log at every turn.
  if (std::exchange(wasTooDeep, true)) return true;
  Console::LogError(fmt::format(
      "an event for {} is dropped: it would be delivered inside {} others, which handlers that "
      "pass events on do only when they pass one round in a circle",
      node.GetTransform()->GetPath(), Events::kMaxNesting));
  return true;
}

bool IsTooMany(const StageNode& node) {
  // Only nested deliveries are counted, since the outermost one goes through StartRound. The first
  // kMaxPassedOn pass, the next is logged and dropped, and the rest are dropped silently.
  if (++passedOn <= Events::kMaxPassedOn) return false;
  if (passedOn == Events::kMaxPassedOn + 1) {
    Console::LogError(fmt::format(
        "an event for {} and the rest that it leads to are dropped: one delivery has led to {} "
        "others, which handlers that pass events on do only when many relays pass each one on",
        node.GetTransform()->GetPath(), Events::kMaxPassedOn));
  }
  return true;
}

}  // namespace

bool Events::Deliver(const Weak<StageNode>& node, Filter takes, BaseEventData& event,
                     void (*call)(Component&, BaseEventData&)) {
  if (!node) return false;
  if (nesting == 0) {
    // A delivery refused for its depth does not reach IsTooMany, so it does not use up the count.
    StartRound();
  } else if (IsTooDeep(*node) || IsTooMany(*node)) {
    return false;
  }
  // Collected before any call, since a handler may add or remove components and upset a loop over
  // the node's own list. A handler disabled by an earlier one is still called, as IsListening is
  // not asked again.
  std::vector<Ref<Component>> handlers;
  for (const Ref<Component>& component : node->Components()) {
    if (IsListening(*component) && takes(*component)) handlers.push_back(component);
  }
  // Holds the event for the whole delivery, even if a handler drops the last other reference to
  // it.
  const Ref<BaseEventData> kept = &event;
  ++nesting;
  // Lowers the count on every way out, exceptions included. A count left too high would make later
  // outermost deliveries look nested, so that no new round would start.
  const ScopeExit done([] { --nesting; });
  for (const Ref<Component>& handler : handlers) {
    if (handler) Guarded([&] { call(*handler, event); });
  }
  // True means that the node had a taker, not that a handler succeeded or marked the event as
  // used.
  return !handlers.empty();
}

Weak<StageNode> Events::FindAbove(Weak<StageNode> node, Filter takes) {
  if (!node) return nullptr;
  // The search starts at the node itself, so a node with a taker of its own is returned before its
  // parents. The result can go straight to Deliver, which returns false for null.
  for (Weak<Transform> at = node->GetTransform(); at; at = at->GetParent()) {
    for (const Ref<Component>& component : at->GetNode()->Components()) {
      if (IsListening(*component) && takes(*component)) return at->GetNode();
    }
  }
  return nullptr;
}

void RaycastResult::Describe(TypeBuilder<RaycastResult>& type) {
  type.Field("node", &RaycastResult::node)
      .Field("camera", &RaycastResult::camera)
      .Field("screenPosition", &RaycastResult::screenPosition)
      .Field("sortingOrder", &RaycastResult::sortingOrder)
      .Field("depth", &RaycastResult::depth);
}

void BaseEventData::Describe(TypeBuilder<BaseEventData>& type) {
  type.Constructor<>().Field("used", &BaseEventData::used).Method("Use", &BaseEventData::Use);
}

void AxisEventData::Describe(TypeBuilder<AxisEventData>& type) {
  type.Constructor<>()
      .Field("moveDir", &AxisEventData::moveDir)
      .Field("moveVector", &AxisEventData::moveVector);
}

void PointerEventData::Describe(TypeBuilder<PointerEventData>& type) {
  type.Constructor<>()
      .Field("pointerId", &Self::pointerId)
      .Field("button", &Self::button)
      .Field("position", &Self::position)
      .Field("delta", &Self::delta)
      .Field("pressPosition", &Self::pressPosition)
      .Field("scrollDelta", &Self::scrollDelta)
      .Field("pointerCurrentRaycast", &Self::pointerCurrentRaycast)
      .Field("pointerPressRaycast", &Self::pointerPressRaycast)
      .Field("pointerPress", &Self::pointerPress)
      .Field("pointerDrag", &Self::pointerDrag)
      .Field("pointerEnter", &Self::pointerEnter)
      .Field("clickCount", &Self::clickCount)
      .Field("eligibleForClick", &Self::eligibleForClick)
      .Field("dragging", &Self::dragging)
      .Field("useDragThreshold", &Self::useDragThreshold)
      .Property("pressEventCamera", &Self::GetPressEventCamera)
      .Property("enterEventCamera", &Self::GetEnterEventCamera);
}

}  // namespace ostrel::engine
