#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

struct Gesture {
  OSTREL_STRUCT(Gesture, "Stagehost")

  /// Of the finger, or between the two.
  Vector2 position;
  /// By how many pixels the distance between the two fingers has changed.
  float deltaPinch = 0;
};

/// Touch starts and two-finger pinches, anywhere on the screen.
class Gestures {
  OSTREL_STATIC_CLASS(Gestures, "Stagehost")

 public:
  using Handlers = HandlerList<void(Gesture)>;

  static Handlers& OnTouchStart();
  static Handlers& OnPinch();
  static Handlers& OnPinchEnd();

  /// Whether touches that begin on a UI element are told apart at all.
  static inline bool uiDetection = false;
  /// Whether such touches still make gestures.
  static inline bool uiCompatibility = true;

 private:
  friend class Input;
  static void ProcessFrame();
};

}  // namespace ostrel::engine
