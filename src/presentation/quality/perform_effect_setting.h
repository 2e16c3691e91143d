#pragma once

#include <vector>

#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class ParticleSystem;
class Renderer;
}  // namespace ostrel::engine

namespace ostrel::presentation {

/// Thins out the effect below its node when it starts, is enabled again, or the level is switched.
class PerformEffectSetting final : public Behaviour {
  OSTREL_CLASS(PerformEffectSetting, Behaviour, "")

 public:
  /// Counts from 1 up to this are left alone.
  int MaxParticlesCtlThreshold = 5;
  float MaxParticlesInHighVector = 1;
  float MaxParticlesInMiddleVector = 0.5f;
  float MaxParticlesInLowVector = 0.25f;
  /// A group is shown at its level and at the better ones.
  std::vector<Weak<StageNode>> StageNodesShowedInHighLevelGroup;
  std::vector<Weak<StageNode>> StageNodesShowedInMiddleLevelGroup;
  std::vector<Weak<StageNode>> StageNodesShowedInLowLevelGroup;

  /// The factor applies to the current counts, so they shrink again each time.
  void Refresh();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSwitchPerform(int /*level*/) { Refresh(); }
  void ScaleCounts(float factor);

  std::vector<Weak<ParticleSystem>> mParticleSystems;
  bool m_isStarted = false;
};

/// Sets up the particle system of its node for the level, once, when it starts.
class PerformEffectNodeSetting final : public Behaviour {
  OSTREL_CLASS(PerformEffectNodeSetting, Behaviour, "")

 public:
  // The maximum particle counts.
  int High = 0;
  int Middle = 0;
  int Low = 0;
  bool HiddenInHigh = false;
  bool HiddenInMiddle = false;
  bool HiddenInLow = false;

  void Refresh();

 protected:
  void Awake() override;
  void Start() override { Refresh(); }

 private:
  void Apply(int count, bool isHidden);

  Weak<ParticleSystem> ps;
  Weak<Renderer> renderer;
};

}  // namespace ostrel::presentation
