/*
 * Adapts effects to the quality level held by GamePerformSwitch. PerformEffectSetting handles a
 * whole subtree: it shows or hides groups of nodes, multiplies particle limits by a factor, and
 * listens for level switches while enabled. PerformEffectNodeSetting handles one node, writes
 * fixed limits instead of factors, and does not listen.
 */
#include "presentation/quality/perform_effect_setting.h"

#include "engine/math/scalar.h"
#include "engine/render/particles.h"
#include "presentation/quality/game_perform_switch.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

// By value, since what wakes up may change the list.
void ShowGroup(std::vector<Weak<StageNode>> group, bool isShown) {
  for (const Weak<StageNode>& node : group) {
    if (node) node->SetActive(isShown);
  }
}

}  // namespace

void PerformEffectSetting::Awake() {
  // Inactive children are included because a group may show them later. The list is gathered once,
  // so particle systems added afterwards are not scaled.
  mParticleSystems = GetComponentsInChildren<ParticleSystem>(Inactive::Include);
}

void PerformEffectSetting::Start() {
  Refresh();
  // Set after the first Refresh, so that an OnEnable before Start does not scale as well. At Low,
  // with factor 0.25, a limit of 100 must become 25; a second pass would make it 6.
  m_isStarted = true;
}

void PerformEffectSetting::OnEnable() {
  GamePerformSwitch::ON_SWITCH_PERFORM.Add(Bind(this, &PerformEffectSetting::OnSwitchPerform));
  // Catches up with a switch that happened while the component was disabled and not listening.
  if (m_isStarted) Refresh();
}

void PerformEffectSetting::OnDisable() {
  // Must bind the same object and method as the Add in OnEnable to match that entry.
  GamePerformSwitch::ON_SWITCH_PERFORM.Remove(Bind(this, &PerformEffectSetting::OnSwitchPerform));
}

void PerformEffectSetting::Refresh() {
  const LevelType level = GamePerformSwitch::GetPerformLevelType();
  if (!IsLevel(level)) return;
  // At Middle the first group is hidden and the other two are shown. The order matters for a node
  // listed twice: the last group wins.
  ShowGroup(StageNodesShowedInHighLevelGroup, level == LevelType::High);
  ShowGroup(StageNodesShowedInMiddleLevelGroup, level != LevelType::Low);
  ShowGroup(StageNodesShowedInLowLevelGroup, true);
  ScaleCounts(level == LevelType::High     ? MaxParticlesInHighVector
              : level == LevelType::Middle ? MaxParticlesInMiddleVector
                                           : MaxParticlesInLowVector);
}

void PerformEffectSetting::ScaleCounts(float factor) {
  for (const Weak<ParticleSystem>& system : mParticleSystems) {
    if (!system) continue;
    int& count = system->maxParticles;
    // With a threshold of 5 and a factor of 0.5, a limit of 6 becomes 3, while 5 stays 5.
    if (count > MaxParticlesCtlThreshold || count <= 0) count = scalar::RoundToInt(factor * count);
  }
}

void PerformEffectSetting::Describe(TypeBuilder<PerformEffectSetting>& type) {
  using S = PerformEffectSetting;
  type.Field("MaxParticlesCtlThreshold", &S::MaxParticlesCtlThreshold)
      .Field("MaxParticlesInHighVector", &S::MaxParticlesInHighVector)
      .Field("MaxParticlesInMiddleVector", &S::MaxParticlesInMiddleVector)
      .Field("MaxParticlesInLowVector", &S::MaxParticlesInLowVector)
      .Field("StageNodesShowedInHighLevelGroup", &S::StageNodesShowedInHighLevelGroup)
      .Field("StageNodesShowedInMiddleLevelGroup", &S::StageNodesShowedInMiddleLevelGroup)
      .Field("StageNodesShowedInLowLevelGroup", &S::StageNodesShowedInLowLevelGroup)
      .Method("Refresh", &S::Refresh);
}

void PerformEffectNodeSetting::Awake() {
  ps = GetComponent<ParticleSystem>();
  renderer = GetComponent<Renderer>();
}

void PerformEffectNodeSetting::Refresh() {
  // A stored number that is no level matches no case and changes nothing.
  switch (GamePerformSwitch::GetPerformLevelType()) {
    case LevelType::High:
      return Apply(High, HiddenInHigh);
    case LevelType::Middle:
      return Apply(Middle, HiddenInMiddle);
    case LevelType::Low:
      return Apply(Low, HiddenInLow);
  }
}

void PerformEffectNodeSetting::Apply(int count, bool isHidden) {
  if (ps) {
    // The limit is absolute, so calling Refresh again gives the same result. It is written even
    // when the effect is hidden.
    ps->maxParticles = count;
    ps->emissionEnabled = !isHidden;
  }
  if (renderer) renderer->SetEnabled(!isHidden);
}

void PerformEffectNodeSetting::Describe(TypeBuilder<PerformEffectNodeSetting>& type) {
  using S = PerformEffectNodeSetting;
  type.Field("High", &S::High)
      .Field("Middle", &S::Middle)
      .Field("Low", &S::Low)
      .Field("HiddenInHigh", &S::HiddenInHigh)
      .Field("HiddenInMiddle", &S::HiddenInMiddle)
      .Field("HiddenInLow", &S::HiddenInLow)
      .Method("Refresh", &S::Refresh);
}

}  // namespace ostrel::presentation
