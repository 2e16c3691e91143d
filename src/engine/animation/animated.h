#pragma once

#include "engine/scene/behaviour.h"

namespace ostrel::engine {

/// A component that is advanced in the frame's animation phase while it is enabled.
class Animated : public Behaviour {
  OSTREL_CLASS(Animated, Behaviour, "Stagehost")

 protected:
  virtual void Animate() = 0;

  void OnEnable() override;

 private:
  static void AnimateAll();

  bool isListed_ = false;
};

}  // namespace ostrel::engine
