/*
 * Registers the animation classes, with the enums and records they use, in the reflection registry
 * when its one function is called.
 */
#include "engine/animation/types.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterAnimationTypes() {
  Register<AnimationClip, PropertyCurve, Animation, AnimationState, AnimationCullingType>();
  Register<Animator, Animator::UpdateMode, AnimatorController, AnimatorState, AnimatorStateInfo>();
}

}  // namespace ostrel::engine
