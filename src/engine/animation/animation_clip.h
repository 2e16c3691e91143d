#pragma once

#include <string>
#include <vector>

#include "engine/math/curve.h"
#include "engine/scene/stage_node.h"

namespace ostrel::engine {

struct PropertyCurve {
  OSTREL_STRUCT(PropertyCurve, "Stagehost")

  /// From the animated node; empty for that node itself.
  std::string path;
  /// The component's class; empty for the node, whose only property is "active".
  std::string component;
  /// A number or a flag, or a member of a struct: "alpha", "localPosition.x", "color.a".
  std::string property;
  KeyedCurve curve;
};

/// Curves over the properties of a node and of those below it.
class AnimationClip final : public StageObject {
  OSTREL_CLASS(AnimationClip, StageObject, "Stagehost")

 public:
  std::vector<PropertyCurve> curves;
  bool loop = false;
  /// Whether it is made for the Animation component, and not for an animator.
  bool legacy = false;

  /// The time of its last key.
  float GetLength() const;
  /// Writes the values at that time, which wraps when the clip loops. A curve whose node or
  /// component is not there is skipped.
  void Sample(StageNode& root, float time) const;
};

}  // namespace ostrel::engine
