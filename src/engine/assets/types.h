#pragma once

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

void RegisterAssetTypes();

/// Gives scripts StageObject.Instantiate.
void DescribeInstantiate(TypeBuilder<StageObject>& type);

}  // namespace ostrel::engine
