#include "engine/input/event_system.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/scope_exit.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/render/camera.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

template <class T>
std::vector<Weak<T>>& Enabled() {
  static std::vector<Weak<T>> all;
  return all;
}

/// The game's own event systems that have been switched off.
std::vector<Weak<EventSystem>>& SwitchedOff() {
  static std::vector<Weak<EventSystem>> all;
  std::erase_if(all, [](const Weak<EventSystem>& system) { return !system; });
  return all;
}

/// Greater is nearer to the viewer. Overlays lie over what any camera draws.
auto StackingOf(const RaycastResult& hit) {
  return std::tuple(hit.camera ? hit.camera->depth : INFINITY, hit.sortingOrder, hit.renderOrder,
                    hit.depth);
}

/// Two raycasters on one canvas see its graphics twice; a node is hit once, where it lies highest.
/// A point hits a handful of nodes, so the kept ones are searched rather than indexed.
void DropRepeatedNodes(std::vector<RaycastResult>& hits) {
  size_t kept = 0;
  for (size_t at = 0; at < hits.size(); ++at) {
    const auto keptEnd = hits.begin() + static_cast<ptrdiff_t>(kept);
    const bool isRepeat = std::any_of(hits.begin(), keptEnd, [&](const RaycastResult& earlier) {
      return earlier.node == hits[at].node;
    });
    if (isRepeat) continue;
    if (kept != at) hits[kept] = std::move(hits[at]);
    ++kept;
  }
  hits.resize(kept);
}

bool HasInput() {
  return Input::IsMousePresent() || !Input::Touches().empty() || !Input::Keystrokes().empty();
}

}  // namespace

Weak<Camera> GraphicRaycaster::GetEventCamera() const {
  const Weak<Canvas> canvas = GetComponent<Canvas>();
  return canvas ? canvas->GetEventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& hits) const {
  const Weak<Canvas> canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->IsActiveAndEnabled()) return;
  RaycastResult hit{.node = {},
                    .camera = canvas->GetEventCamera(),
                    .screenPosition = screenPoint,
                    .sortingOrder = canvas->GetSortingOrder(),
                    .renderOrder = canvas->GetRenderOrder()};
  const std::vector<Weak<Graphic>> graphics = canvas->GetGraphics();
  for (size_t i = graphics.size(); i-- > 0;) {
    const Weak<Graphic>& graphic = graphics[i];
    if (graphic && graphic->GetRaycastTarget() && graphic->Raycast(screenPoint, hit.camera)) {
      hit.node = graphic->GetNode();
      hit.depth = graphic->GetDepth();
      hits.push_back(hit);
    }
  }
}

void GraphicRaycaster::OnEnable() { Enabled<GraphicRaycaster>().emplace_back(this); }
void GraphicRaycaster::OnDisable() { std::erase(Enabled<GraphicRaycaster>(), this); }

void GraphicRaycaster::Describe(TypeBuilder<GraphicRaycaster>& type) {
  type.Property("eventCamera", &GraphicRaycaster::GetEventCamera);
}

Weak<EventSystem> EventSystem::GetCurrent() {
  static Weak<EventSystem> own;
  const std::vector<Weak<EventSystem>>& enabled = Enabled<EventSystem>();
  for (size_t i = enabled.size(); i-- > 0;) {
    if (enabled[i] != own) return enabled[i];
  }
  // A game switches its own off to stop input, so the hidden one must not step in.
  if (!SwitchedOff().empty()) return SwitchedOff().back();
  if (!own && !Engine::IsShuttingDown()) {
    const Weak<StageNode> node = StageNode::Create("EventSystem");
    node->SetHidden(true);
    node->KeepAcrossScenes();
    own = node->AddComponent<EventSystem>();
  }
  return own;
}

void EventSystem::Deselect(const StageNode& node) {
  for (const Weak<EventSystem>& system : std::vector(Enabled<EventSystem>())) {
    if (system && system->selected_ == &node) system->SetSelected(nullptr);
  }
}

void EventSystem::ProcessFrame() {
  if (!HasInput()) return;
  const Weak<EventSystem> system = GetCurrent();
  if (!system || !system->IsActiveAndEnabled()) return;
  if (const Ref<InputModule> module = system->GetCurrentInputModule()) module->Process();
}

Weak<InputModule> EventSystem::GetCurrentInputModule() {
  InputModule* current = nullptr;
  for (const Ref<Component>& component : GetNode()->Components()) {
    auto* module = Cast<InputModule>(component.Get());
    if (module && module->GetEnabled()) current = module;
  }
  if (current || GetComponent<InputModule>()) return current;
  return AddComponent<InputModule>();
}

bool EventSystem::IsFocused() const { return Application::IsFocused(); }

void EventSystem::SetSelected(const Weak<StageNode>& node, const Ref<BaseEventData>& cause) {
  if (isSelecting_ || node == selected_) return;
  isSelecting_ = true;
  const ScopeExit done([this] { isSelecting_ = false; });
  const Ref<BaseEventData> event = cause ? cause : New<BaseEventData>();
  const Weak<StageNode> next = node;
  Events::Execute<IDeselectHandler>(selected_, *event);
  selected_ = next;
  Events::Execute<ISelectHandler>(next, *event);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<RaycastResult> hits;
  RaycastAll(screenPoint, hits);
  return hits;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) const {
  hits.clear();
  for (const Weak<GraphicRaycaster>& raycaster : std::vector(Enabled<GraphicRaycaster>())) {
    if (raycaster) raycaster->Raycast(screenPoint, hits);
  }
  std::ranges::stable_sort(hits, std::greater(), &StackingOf);
  DropRepeatedNodes(hits);
}

bool EventSystem::IsPointerOverNode() const {
  return !RaycastAll(Input::GetMousePosition()).empty();
}

void EventSystem::OnEnable() {
  std::erase(SwitchedOff(), this);
  Enabled<EventSystem>().emplace_back(this);
}

void EventSystem::OnDisable() {
  std::erase(Enabled<EventSystem>(), this);
  SwitchedOff().emplace_back(this);
}

void EventSystem::Describe(TypeBuilder<EventSystem>& type) {
  type.StaticProperty("current", &GetCurrent)
      .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
      .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
      .Property("currentSelected", &EventSystem::GetCurrentSelected)
      .Method("SetSelected", &EventSystem::SetSelected)
      .Defaults(Value())
      .Method("RaycastAll", static_cast<std::vector<RaycastResult> (EventSystem::*)(Vector2) const>(
                                &EventSystem::RaycastAll))
      .Method("IsPointerOverNode", &EventSystem::IsPointerOverNode);
}

}  // namespace ostrel::engine
