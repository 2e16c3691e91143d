/*
 * Enters the types of the resource layer in the reflection registry, after those of the host
 * layer, so that one call to RegisterTypes covers both.
 */
#include "resources/types.h"

#include "host/types.h"
#include "reflect/registry.h"
#include "resources/asset_packs/aab_pack_manager.h"
#include "resources/auto_load_blueprint.h"
#include "resources/bundles/ab_manager.h"
#include "resources/caches/asset_caches.h"
#include "resources/caches/network_texture_manager.h"
#include "resources/pools/blueprint_load_pool.h"
#include "resources/pools/blueprint_pool.h"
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
  // The base holder is listed beside its four kinds, and IAwakeRef beside AwakeRef, whose Describe
  // names it as an implemented interface.
  Register<ResourceRef, ObjectRef, TextureRef, MaterialRef, SpriteRef, IAwakeRef, AwakeRef>();
  // Of the panel code only the static UiProxy is listed, which forwards to the UiManager instance.
  Register<ResourceLoader, UiProxy>();
  Register<BlueprintPool, AsyncBlueprintPool, AutoLoadBlueprint>();
  // The nested data type needs an entry of its own.
  Register<BlueprintLoadPool, BlueprintLoadPool::BlueprintLoadData>();
  Register<GlobalAssetCacher, AssetPreloader, NetworkTextureManager>();
  Register<AABPackManager, AABConfigs, AABConfig, DeliveryMode>();
}

}  // namespace ostrel::resources
