/*
 * Reads arbitrary bytes as a blueprint and, if that succeeds, copies its first object under a
 * holder node.
 */
#include "engine/assets/asset_file.h"
#include "engine/assets/instantiate.h"
#include "engine/types.h"

using namespace ostrel;

// What reads as a blueprint must be one that can be copied.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  // A static is set up once, so the types are registered for the first input only.
  [[maybe_unused]] static const bool registered = (engine::RegisterTypes(), true);
  ImportedAsset asset;
  try {
    asset = ImportedAsset(
        {"fuzz.blueprint", {data, size}, {}}, [](std::string_view) { return ImportedAsset(); },
        ImportedAsset::Missing::Ignore);
  } catch (const Error&) {
    return 0;
  }
  const Ref<StageNode> holder = StageNode::CreateTemplate("Holder");
  // Outside the try, so an Error while copying counts as a failure.
  Instantiate(*Cast<StageNode>(asset.Objects().front()), holder->GetTransform());
  return 0;
}
