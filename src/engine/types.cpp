#include "engine/types.h"

#include "engine/assets/types.h"
#include "engine/canvas/types.h"
#include "engine/audio/types.h"
#include "engine/render/types.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterTypes() {
  RegisterAssetTypes();
  RegisterRenderTypes();
  RegisterCanvasTypes();
  RegisterAudioTypes();
}

}  // namespace ostrel::engine
