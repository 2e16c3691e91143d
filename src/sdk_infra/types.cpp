#include "sdk_infra/types.h"

#include "engine/types.h"
#include "reflect/registry.h"

namespace ostrel::sdk_infra {

void RegisterTypes() { engine::RegisterTypes(); }

}  // namespace ostrel::sdk_infra
