#include "engine/types.h"

#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterTypes() {}

}  // namespace ostrel::engine
