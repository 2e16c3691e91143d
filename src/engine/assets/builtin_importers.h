#pragma once

#include "engine/assets/importer.h"
#include "engine/scene/stage_node.h"

namespace ostrel::engine {

Ref<StageObject> ImportBlueprint(ImportContext& file);
Ref<StageObject> ImportDataAsset(ImportContext& file);
/// The texture, with its sprites as sub-assets.
Ref<StageObject> ImportPicture(ImportContext& file);

}  // namespace ostrel::engine
