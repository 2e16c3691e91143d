/*
 * Registers the tween classes and their enumerations with the reflection registry.
 */
#include "engine/tween/types.h"

#include "engine/tween/tweens.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterTweenTypes() { Register<Tween, Sequence, Tweens, Ease, LoopType, RotateMode>(); }

}  // namespace ostrel::engine
