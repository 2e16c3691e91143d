/*
 * Reads the input as JSON into a CustomMainManifest and initialises it; an Error up to there ends
 * the run quietly. Each asset is then followed to its bundle and to that bundle's dependencies.
 */
#include "engine/assets/serialization.h"
#include "reflect/registry.h"
#include "resources/bundles/manifest.h"

using namespace ostrel;
using namespace ostrel::resources;

// In a manifest that initialises, no lookup may fail.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  Register<CustomMainManifest>();
  Ref<CustomMainManifest> manifest;
  try {
    manifest = ReadValue(Json::Parse({data, size}), TypeOf<CustomMainManifest>())
                   .As<Ref<CustomMainManifest>>();
    manifest->Initialize();
  } catch (const Error&) {
    return 0;
  }
  // These lookups stand outside the try, so an Error from one escapes.
  for (const Ref<CustomAssetManifest>& asset : manifest->assets) {
    const auto filed = asset->NameHash == 0 ? manifest->GetAssetData(*asset->Name) : asset;
    const auto bundle = manifest->GetABInfo(manifest->GetABInfoByIndex(filed->ABIndex)->Name);
    for (const int index : bundle->DependIndexs) manifest->GetABInfoByIndex(index);
  }
  return 0;
}
