#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The phases of a frame, in their order.
enum class Phase {
  Completions,  ///< what workers have posted to the main thread
  Devices,      ///< window events and replayed input
  Pointers,     ///< the event system
  FixedUpdate,  ///< as often as the fixed step fits
  Update,
  Routines,
  Tweens,
  Animation,
  LateUpdate,
  Layout,
  Meshes,
  Destruction,
  Sound,
  Drawing,  ///< its last pass calls Frame::RunImmediateMode
  EndOfFrame,
};

/// Runs frames. The scene's own work comes first in each phase; the engine's other parts add theirs
/// when they are first used.
class Frame {
 public:
  /// Runs one frame of that many unscaled seconds.
  static void Run(double seconds);

  /// Adding a step twice changes nothing. An error that leaves it is logged.
  static void AddStep(Phase phase, void (*step)());

  /// Calls OnGUI on the components that have it.
  static void RunImmediateMode();

  /// Whether Time::RealtimeSinceStartup is the sum of the frames, and not the machine's clock.
  static void UseFrameClock(bool use);

  // These tell the components.
  static void NotifyFocus(bool hasFocus);
  static void NotifyPause(bool isPaused);
  static void NotifyQuit();

  /// Destroys every node of every scene, those made meanwhile too.
  static void DestroyEverything();
};

}  // namespace ostrel::engine
