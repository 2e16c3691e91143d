/*
 * Runs the components that derive from Animated from one static step in the animation phase.
 * Enabling a component lists it once, and each pass animates the list and then drops what is gone
 * or inactive.
 */
#include "engine/animation/animated.h"

#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

std::vector<Weak<Animated>>& Listed() {
  static auto& listed = *new std::vector<Weak<Animated>>;
  return listed;
}

}  // namespace

void Animated::OnEnable() {
  Frame::AddStep(Phase::Animation, &AnimateAll);
  if (!std::exchange(isListed_, true)) Listed().emplace_back(this);
}

void Animated::AnimateAll() {
  // The count is taken first, so a component enabled during the pass waits for the next one.
  for (size_t i = 0, count = Listed().size(); i < count; ++i) {
    Animated* each = Listed()[i].Get();
    if (each && each->IsActiveAndEnabled()) Guarded([each] { each->Animate(); });
  }
  // Clearing the flag along with the entry lets a later OnEnable list the component again.
  std::erase_if(Listed(), [](const Weak<Animated>& each) {
    return !each || !(each->isListed_ = each->IsActiveAndEnabled());
  });
}

void Animated::Describe(TypeBuilder<Animated>&) {}

}  // namespace ostrel::engine
