/*
 * Decides when the hooks of behaviours run. A change of a node's activity is first settled for the
 * whole subtree, then Refresh wakes, enables or disables the behaviours it touched, and SetRunning
 * enters them in a list for each per-frame hook, which Run walks. Start is queued on enabling and
 * comes before the next step. Destruction is either queued with a time or done at once by
 * DestroyNow, and the dead stay in memory until ReleaseRemains. Hooks run under Guarded, so an
 * error in one is logged and the others still get their turn.
 */
#include "engine/scene/life_cycle.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "reflect/member.h"

namespace ostrel::engine {
namespace {

/// The components with one per-frame hook, in the order of their enabling. One that leaves makes a
/// gap, which the next run closes.
struct StepList {
  std::vector<Behaviour*> behaviours;
  size_t gaps = 0;
};

struct Doom {
  Weak<StageObject> object;
  double time;
};

struct World {
  StepList steps[LifeCycle::kStepCount];
  std::vector<Weak<Behaviour>> unstarted;
  std::vector<Doom> dooms;
  std::vector<Ref<Object>> remains;
  uint32_t hierarchyStamp = 0;
};

World& TheWorld() {
  static World& world = *new World;
  return world;
}

bool IsOnActiveNode(const Behaviour& behaviour) {
  const StageNode* node = behaviour.GetNode().Get();
  return node && node->GetActiveInHierarchy();
}

}  // namespace

uint32_t& LifeCycle::HierarchyStamp() { return TheWorld().hierarchyStamp; }

void LifeCycle::RefreshActivity(StageNode& node) {
  // No hook runs until the whole subtree is settled, because hooks may change the very children
  // and components being walked.
  Behaviours changed;
  SettleActivity(node, changed);
  Refresh(changed);
}

void LifeCycle::SettleActivity(StageNode& node, Behaviours& changed) {
  // A root counts as placed only while it belongs to a scene; a child needs an active parent.
  const bool placed = node.parent_ ? node.parent_->activeInHierarchy_ : node.scene_ != nullptr;
  const bool active = placed && node.activeSelf_ && !node.isTearingDown_;
  // The nodes below depend on this one's result, so if it stays the same they need no visit.
  if (active == node.activeInHierarchy_) return;
  node.activeInHierarchy_ = active;
  ++HierarchyStamp();
  for (const Ref<Component>& component : node.components_) {
    if (auto* behaviour = Cast<Behaviour>(component.Get())) changed.emplace_back(behaviour);
  }
  for (const Ref<StageNode>& child : node.children_) SettleActivity(*child, changed);
}

void LifeCycle::Refresh(const Behaviours& behaviours) {
  for (const Ref<Behaviour>& behaviour : behaviours) Refresh(*behaviour);
}

void LifeCycle::Refresh(Behaviour& behaviour) {
  // A change made from within Awake returns here; the outer call works out the final state once
  // Awake is done.
  if (behaviour.isTearingDown_ || behaviour.isWaking_) return;
  if (!behaviour.isAwake_ && IsOnActiveNode(behaviour)) {
    behaviour.isAwake_ = behaviour.isWaking_ = true;
    Guarded([&] { behaviour.Awake(); });
    behaviour.isWaking_ = false;
  }
  // Disabling the component alone does not stop its routines here; an inactive node does.
  if (!IsOnActiveNode(behaviour)) behaviour.StopAllFrameloops();
  // Everything is read again, since Awake may have disabled the component, deactivated its node or
  // destroyed it.
  SetRunning(behaviour,
             behaviour.enabled_ && !behaviour.isTearingDown_ && IsOnActiveNode(behaviour));
}

void LifeCycle::SetRunning(Behaviour& behaviour, bool running) {
  if (behaviour.isRunning_ == running) return;
  behaviour.isRunning_ = running;
  for (int step = 0; step < kStepCount; ++step) {
    // Bit number step of the type's flags tells whether the class has that hook, so the bits must
    // keep the order of Step.
    if (!(behaviour.GetType().Flags() & 1u << step)) continue;
    StepList& list = TheWorld().steps[step];
    if (running) {
      behaviour.slots_[step] = static_cast<uint32_t>(list.behaviours.size());
      list.behaviours.push_back(&behaviour);
    } else {
      // Leaving a gap instead of erasing keeps the other slots right and lets a hook disable
      // components while Run walks the list.
      list.behaviours[behaviour.slots_[step]] = nullptr;
      ++list.gaps;
    }
  }
  // One that is disabled and enabled again before its Start is queued twice; isStarted_ keeps
  // Start to a single call.
  if (running && !behaviour.isStarted_) TheWorld().unstarted.emplace_back(&behaviour);
  Guarded([&] { running ? behaviour.OnEnable() : behaviour.OnDisable(); });
}

void LifeCycle::End(Behaviour& behaviour) {
  SetRunning(behaviour, false);
  // A behaviour that never woke gets no OnDestroy.
  if (behaviour.isAwake_) Guarded([&] { behaviour.OnDestroy(); });
  behaviour.StopAllFrameloops();
}

void LifeCycle::EndComponents(StageNode& node) {
  // Walks a copy, as the hooks may add or remove components; its references also keep them alive
  // meanwhile.
  for (const Ref<Component>& component : std::vector(node.components_)) {
    auto* behaviour = Cast<Behaviour>(component.Get());
    if (!behaviour || std::exchange(behaviour->isTearingDown_, true)) continue;
    behaviour->isDoomed_ = true;
    End(*behaviour);
  }
}

void LifeCycle::CollectAwake(const StageNode& node, bool below, Behaviours& found) {
  if (!node.activeInHierarchy_) return;
  for (const Ref<Component>& component : node.components_) {
    auto* behaviour = Cast<Behaviour>(component.Get());
    if (behaviour && behaviour->isAwake_) found.emplace_back(behaviour);
  }
  if (!below) return;
  for (const Ref<StageNode>& child : node.children_) CollectAwake(*child, true, found);
}

void LifeCycle::Tell(const Behaviours& behaviours, Notice notice) {
  // Must stay in the order of Notice, which is the index into it.
  static constexpr void (Behaviour::* kHooks[])() = {
      &Behaviour::OnBeforeTransformParentChanged, &Behaviour::OnTransformParentChanged,
      &Behaviour::OnTransformChildrenChanged, &Behaviour::OnRectTransformDimensionsChange};
  for (const Ref<Behaviour>& behaviour : behaviours) {
    // Asked again for each one, because an earlier hook may have destroyed it or deactivated its
    // node. Disabled components are told as well.
    if (behaviour->isTearingDown_ || !IsOnActiveNode(*behaviour)) continue;
    Guarded([&] { (*behaviour.*kHooks[static_cast<int>(notice)])(); });
  }
}

void LifeCycle::Tell(const StageNode& node, bool below, Notice notice) {
  Behaviours behaviours;
  CollectAwake(node, below, behaviours);
  Tell(behaviours, notice);
}

void LifeCycle::TellEveryone(AppEvent event, bool flag) {
  const std::vector<Component*> found = StageNode::FindAllAnywhere(TypeOf<Behaviour>());
  // The references keep each one in memory even if an earlier hook destroys it.
  for (const Ref<Component>& component : std::vector<Ref<Component>>(found.begin(), found.end())) {
    auto& behaviour = static_cast<Behaviour&>(*component);
    if (!behaviour.isAwake_ || behaviour.isTearingDown_) continue;
    Guarded([&] {
      if (event == AppEvent::Focus) behaviour.OnApplicationFocus(flag);
      if (event == AppEvent::Pause) behaviour.OnApplicationPause(flag);
      if (event == AppEvent::Quit) behaviour.OnApplicationQuit();
    });
  }
}

void LifeCycle::RunStarts() {
  std::vector<Weak<Behaviour>>& unstarted = TheWorld().unstarted;
  // A Start that enables others makes this list grow, and they are started in the same pass.
  for (size_t i = 0; i < unstarted.size(); ++i) {
    Behaviour* behaviour = unstarted[i].Get();
    if (!behaviour || !behaviour->isRunning_ || std::exchange(behaviour->isStarted_, true))
      continue;
    Guarded([&] { behaviour->Start(); });
  }
  unstarted.clear();
}

void LifeCycle::Run(Step step) {
  static constexpr void (Behaviour::* kHooks[])() = {&Behaviour::Update, &Behaviour::FixedUpdate,
                                                     &Behaviour::LateUpdate, &Behaviour::OnGUI};
  RunStarts();
  StepList& list = TheWorld().steps[step];
  // Closing the gaps moves the later entries: of A, gap, C, the last goes from slot 2 to 1, so the
  // slots are written anew or SetRunning would clear the wrong one.
  if (std::exchange(list.gaps, 0) > 0) {
    std::erase(list.behaviours, nullptr);
    for (uint32_t i = 0; i < list.behaviours.size(); ++i) list.behaviours[i]->slots_[step] = i;
  }
  // Those that are enabled meanwhile have not started, and wait for the next run.
  const size_t count = list.behaviours.size();
  // The second bound matters if a nested run closes gaps and shortens the list.
  for (size_t i = 0; i < count && i < list.behaviours.size(); ++i) {
    if (Behaviour* behaviour = list.behaviours[i]) Guarded([&] { (behaviour->*kHooks[step])(); });
  }
}

void LifeCycle::DestroyLater(StageObject& object, float delay) {
  object.isDoomed_ = true;
  // The delay is in scaled seconds, so it stands still at time scale 0. Zero, negative or NaN
  // makes the object due at the next DestroyDue.
  TheWorld().dooms.push_back({&object, FrameClocks::Get().scaled + (delay > 0 ? delay : 0)});
}

void LifeCycle::DestroyNow(StageObject& object) {
  // Guards against a second destruction, including one asked for by the object's own Teardown. The
  // reference is kept before Teardown, which may drop the last other one, and the object is marked
  // destroyed only afterwards, so its hooks still find it alive.
  if (std::exchange(object.isTearingDown_, true)) return;
  object.isDoomed_ = true;
  KeepForThisFrame(&object);
  Guarded([&] { object.Teardown(); });
  Abandon(object);
}

void LifeCycle::DestroyDue() {
  std::vector<Doom>& dooms = TheWorld().dooms;
  const double now = FrameClocks::Get().scaled + FrameClocks::kSlack;
  // Teardown may queue more objects; those already due go in this same pass. An object queued
  // twice is found empty the second time.
  for (size_t i = 0; i < dooms.size(); ++i) {
    StageObject* object = dooms[i].object.Get();
    if (object && dooms[i].time <= now) DestroyNow(*object);
  }
  std::erase_if(dooms, [](const Doom& doom) { return !doom.object; });
}

// Runs no Teardown and ignores isTearingDown_, so it also works on behaviours that EndComponents
// has already ended.
void LifeCycle::Bury(StageObject& object) {
  KeepForThisFrame(&object);
  Abandon(object);
}

void LifeCycle::Abandon(StageObject& object) {
  object.isDoomed_ = object.isTearingDown_ = true;
  object.MarkDestroyed();
  ClearCallbacks(object);
}

void LifeCycle::KeepForThisFrame(Ref<Object> object) {
  TheWorld().remains.push_back(std::move(object));
}

void LifeCycle::ReleaseRemains() {
  // One at a time, since a destructor may add to them.
  for (auto& remains = TheWorld().remains; !remains.empty();) {
    // Moved out and popped first, so the destructor runs at the end of the scope, when the list is
    // whole again.
    const Ref<Object> last = std::move(remains.back());
    remains.pop_back();
  }
}

}  // namespace ostrel::engine
