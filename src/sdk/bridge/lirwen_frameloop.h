#pragma once

#include "core/singletons/stage_singleton.h"

namespace ostrel::sdk {

/// Runs the routines of SDK code that has no component of its own. The launch step creates it.
class LirwenFrameloop final : public StageSingleton<LirwenFrameloop> {
  OSTREL_CLASS(LirwenFrameloop, StageSingleton<LirwenFrameloop>, "")

 public:
  static Weak<Routine> Invoke(Frameloop routine) {
    return Instance()->StartFrameloop(std::move(routine));
  }

  void ResetData() override {}
  void Init() override {}
  void Destroy() override {}
};

inline void LirwenFrameloop::Describe(TypeBuilder<LirwenFrameloop>&) {}

}  // namespace ostrel::sdk
