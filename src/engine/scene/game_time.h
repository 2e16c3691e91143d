#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The frame clocks, in seconds. They are summed as doubles, so they do not drift.
class Time {
  OSTREL_STATIC_CLASS(Time, "Stagehost")

 public:
  /// Scaled time at the start of this frame; inside a fixed step, that of the step.
  static float Now();
  static float UnscaledTime();
  /// Inside a fixed step, the length of the step. A long frame counts as a third of a second.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedTime();
  static float FixedUnscaledTime();
  /// Runs on within a frame, unless frames have a fixed length. Never 0. From any thread.
  static float RealtimeSinceStartup();
  /// 0 during start-up, and 1 in the first frame.
  static int FrameCount();

  static float GetTimeScale();
  /// From the next frame on. A scale that is negative or not finite is an Argument error.
  static void SetTimeScale(float scale);
  /// 0.02 at first.
  static float GetFixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
};

}  // namespace ostrel::engine
