/*
 * Runs a frame as a fixed row of phases. Run first advances the clocks, then in each phase does
 * the scene's own work through LifeCycle, Routine or MainThread, followed by the steps that other
 * code has added with AddStep. Pending Start hooks run before each phase. Objects destroyed on the
 * way stay in memory until the last phase is over.
 */
#include "engine/scene/frame.h"

#include <algorithm>

#include "base/workers.h"
#include "engine/scene/life_cycle.h"
#include "engine/scene/scene.h"

namespace ostrel::engine {
namespace {

// Holds only while EndOfFrame is the last of the phases.
constexpr int kPhaseCount = static_cast<int>(Phase::EndOfFrame) + 1;
constexpr int kMostFixedSteps = 2000;

std::vector<void (*)()>& StepsOf(Phase phase) {
  static std::vector<void (*)()> steps[kPhaseCount];
  return steps[static_cast<int>(phase)];
}

void RunAddedSteps(Phase phase) {
  const std::vector<void (*)()>& steps = StepsOf(phase);
  // The size is read anew each time, so a step may add another to the same phase, and that one
  // still runs in this pass.
  for (size_t i = 0; i < steps.size(); ++i) Guarded(*steps[i]);
}

void RunFixedSteps() {
  FrameClocks& clocks = FrameClocks::Get();
  clocks.inFixedStep = true;
  // With fixed at 0.10, a step of 0.02 and scaled at 0.145, steps run at 0.12 and 0.14; the
  // remaining 0.005 is carried into the next frame.
  for (int count = 0; clocks.fixed + clocks.fixedDelta <= clocks.scaled + FrameClocks::kSlack;) {
    // Beyond the limit, time is dropped so that the frame ends.
    clocks.fixed = ++count < kMostFixedSteps ? clocks.fixed + clocks.fixedDelta : clocks.scaled;
    LifeCycle::Run(LifeCycle::kFixedUpdate);
    RunAddedSteps(Phase::FixedUpdate);
    if (count == kMostFixedSteps) break;
  }
  clocks.inFixedStep = false;
}

}  // namespace

void Frame::Run(double seconds) {
  FrameClocks::Get().Advance(seconds);
  for (int index = 0; index < kPhaseCount; ++index) {
    const auto phase = static_cast<Phase>(index);
    LifeCycle::RunStarts();
    switch (phase) {
      case Phase::Completions:
        MainThread::Drain(&Console::LogException);
        break;
      case Phase::FixedUpdate:
        RunFixedSteps();
        // The added steps have already run after each fixed step, so the call below the switch
        // must be skipped.
        continue;
      case Phase::Update:
        LifeCycle::Run(LifeCycle::kUpdate);
        break;
      case Phase::Routines:
      case Phase::EndOfFrame:
        Routine::ResumeDue(phase == Phase::EndOfFrame);
        break;
      case Phase::LateUpdate:
        LifeCycle::Run(LifeCycle::kLateUpdate);
        break;
      case Phase::Destruction:
        LifeCycle::DestroyDue();
        break;
      default:
        break;
    }
    RunAddedSteps(phase);
  }
  LifeCycle::ReleaseRemains();
}

void Frame::AddStep(Phase phase, void (*step)()) {
  if (!std::ranges::count(StepsOf(phase), step)) StepsOf(phase).push_back(step);
}

void Frame::RunImmediateMode() { LifeCycle::Run(LifeCycle::kOnGUI); }
void Frame::UseFrameClock(bool use) { FrameClocks::UseFrameClock(use); }

void Frame::NotifyFocus(bool hasFocus) {
  LifeCycle::TellEveryone(LifeCycle::AppEvent::Focus, hasFocus);
}

void Frame::NotifyPause(bool isPaused) {
  LifeCycle::TellEveryone(LifeCycle::AppEvent::Pause, isPaused);
}

void Frame::NotifyQuit() { LifeCycle::TellEveryone(LifeCycle::AppEvent::Quit, true); }

void Frame::DestroyEverything() {
  // Twice, for what the hooks of the persistent nodes make.
  for (int round = 0; round < 2; ++round) {
    for (const Weak<Scene>& scene : Scene::Loaded()) {
      if (scene) Scene::Unload(*scene);
    }
    Scene::GetPersistent()->DestroyRoots();
  }
  LifeCycle::ReleaseRemains();
}

}  // namespace ostrel::engine
