#pragma once

#include "base/ordered_map.h"
#include "engine/canvas/graphic.h"

namespace ostrel::ui {

/// Greys out the graphics at and below its node and makes their widgets non-interactable, from its
/// start until it is destroyed.
class Gray final : public Behaviour {
  OSTREL_CLASS(Gray, Behaviour, "")

 protected:
  void Start() override;
  void OnTransformChildrenChanged() override;
  void OnDestroy() override;

 private:
  using Colors = OrderedMap<Weak<Graphic>, Color>;

  /// Each graphic, with the colour that it had before.
  Colors colors;
  bool isEnable = false;
};

}  // namespace ostrel::ui
