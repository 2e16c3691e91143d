#include "packages/types.h"

#include "reflect/registry.h"
#include "resources/types.h"

namespace ostrel::packages {

void RegisterTypes() { resources::RegisterTypes(); }

}  // namespace ostrel::packages
