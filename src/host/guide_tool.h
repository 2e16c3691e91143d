#pragma once

#include <string>

#include "base/text.h"
#include "engine/scene/behaviour.h"

namespace ostrel::host {

/// Where the scripts of the player's guide keep their state. The host only stores it.
class GuideTool final : public Behaviour {
  OSTREL_CLASS(GuideTool, Behaviour, "Guide")

 public:
  /// The one that started last.
  static inline Weak<GuideTool> instens;

  /// Makes one on a node that outlives scene loads.
  static void CreateGMObj();

  OptionalText m_guideStepId;
  OptionalText m_guideGroupId;
  Callback<void(const std::string& stepId)> stepGuide;
  Callback<void(const std::string& groupId)> groupGuide;
  Callback<void()> stopGuide;

 protected:
  void Start() override { instens = this; }
};

}  // namespace ostrel::host
