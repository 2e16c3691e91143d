/*
 * Registers the asset types and enums with the reflection registry, and extends StageObject with
 * what DescribeInstantiate adds for scripts.
 */
#include "engine/assets/types.h"

#include "engine/assets/asset.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/texture.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterAssetTypes() {
  Register<TextAsset, DataAsset, Texture, Texture2D, Sprite, FilterMode, TextureWrapMode>();
  Register<Resources, AssetRequest, AssetBundle, BundleRequest>();
  Extend<StageObject, &DescribeInstantiate>();
}

}  // namespace ostrel::engine
