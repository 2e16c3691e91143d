#pragma once

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/console.h"

namespace ostrel::engine {

/// Calls the hooks of components, and carries out destruction. Internal to this folder.
///
/// A hook may change anything, so every walk first settles the flags and collects its components,
/// and only then calls them, looking at each again.
class LifeCycle {
 public:
  using Behaviours = std::vector<Ref<Behaviour>>;
  enum Step { kUpdate, kFixedUpdate, kLateUpdate, kOnGUI, kStepCount };
  enum class Notice { BeforeParentChange, ParentChanged, ChildrenChanged, DimensionsChanged };
  enum class AppEvent { Focus, Pause, Quit };

  /// Wakes, enables or disables, as the node's place and flags now call for.
  static void RefreshActivity(StageNode& node);
  static void SettleActivity(StageNode& node, Behaviours& changed);
  static void Refresh(const Behaviours& behaviours);
  static void Refresh(Behaviour& behaviour);
  /// OnDisable and OnDestroy.
  static void End(Behaviour& behaviour);
  static void EndComponents(StageNode& node);

  static void CollectAwake(const StageNode& node, bool below, Behaviours& found);
  static void Tell(const Behaviours& behaviours, Notice notice);
  static void Tell(const StageNode& node, bool below, Notice notice);
  static void TellEveryone(AppEvent event, bool flag);

  static void RunStarts();
  static void Run(Step step);

  static void DestroyLater(StageObject& object, float delay);
  static void DestroyNow(StageObject& object);
  static void DestroyDue();
  /// Makes its handles test false, and keeps its memory until ReleaseRemains.
  static void Bury(StageObject& object);
  static void Abandon(StageObject& object);
  static void KeepForThisFrame(Ref<Object> object);
  static void ReleaseRemains();

  static uint32_t& HierarchyStamp();

 private:
  static void SetRunning(Behaviour& behaviour, bool running);
};

/// The clocks behind Time, as doubles.
struct FrameClocks {
  double scaled = 0;
  double unscaled = 0;
  double fixed = 0;
  float delta = 0;
  float unscaledDelta = 0;
  float scale = 1;
  float fixedDelta = 0.02f;
  int frame = 0;
  bool inFixedStep = false;

  /// Sums of frame lengths come out a hair short of the times that they add up to.
  static constexpr double kSlack = 1e-6;

  static FrameClocks& Get();
  static double Realtime();
  static void UseFrameClock(bool use);
  void Advance(double seconds);
};

}  // namespace ostrel::engine
