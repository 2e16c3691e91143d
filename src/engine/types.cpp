#include "engine/types.h"

#include "engine/assets/types.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterTypes() { RegisterAssetTypes(); }

}  // namespace ostrel::engine
