#include "resources/types.h"

#include "host/types.h"
#include "reflect/registry.h"
#include "resources/bundles/ab_manager.h"
#include "resources/res_manager.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"
#include "resources/ui_manager.h"

namespace ostrel::resources {

void RegisterTypes() {
  host::RegisterTypes();
  Register<ResourceManager, IManageResource, LoadState, WaitingLoadQueue, CustomerDefinedCache>();
  Register<CustomMainManifest, CustomAssetBundleManifest, CustomAssetManifest, Hash128>();
  Register<AbManager, AbInfo, ResManager>();
  Register<ResourceRef, ObjectRef, TextureRef, MaterialRef, SpriteRef, IAwakeRef, AwakeRef>();
  Register<ResourceLoader, UiProxy>();
}

}  // namespace ostrel::resources
