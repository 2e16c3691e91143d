/*
 * Calls the registration functions of the engine's areas in turn, so that one call to
 * RegisterTypes covers them all.
 */
#include "engine/types.h"

#include "engine/animation/skeleton/skeleton_components.h"
#include "engine/animation/timeline/cliplet_director.h"
#include "engine/animation/types.h"
#include "engine/assets/types.h"
#include "engine/audio/types.h"
#include "engine/canvas/types.h"
#include "engine/device/types.h"
#include "engine/input/types.h"
#include "engine/render/types.h"
#include "engine/scene/types.h"
#include "engine/tween/types.h"

namespace ostrel::engine {

void RegisterTypes() {
  // A new area needs its header above and its call here, or its types are left out.
  RegisterSceneTypes();
  RegisterDeviceTypes();
  RegisterAssetTypes();
  RegisterRenderTypes();
  RegisterCanvasTypes();
  RegisterInputTypes();
  RegisterAudioTypes();
  RegisterTweenTypes();
  RegisterAnimationTypes();
  RegisterTimelineTypes();
  RegisterSkeletonTypes();
}

}  // namespace ostrel::engine
