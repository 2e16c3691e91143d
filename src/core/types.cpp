#include "core/types.h"

#include "engine/types.h"
#include "reflect/registry.h"

namespace ostrel::core {

void RegisterTypes() { engine::RegisterTypes(); }

}  // namespace ostrel::core
