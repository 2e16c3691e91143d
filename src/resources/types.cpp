#include "resources/types.h"

#include "host/types.h"
#include "reflect/registry.h"

namespace ostrel::resources {

void RegisterTypes() { host::RegisterTypes(); }

}  // namespace ostrel::resources
