#include "host/types.h"

#include "core/types.h"
#include "reflect/registry.h"

namespace ostrel::host {

void RegisterTypes() { core::RegisterTypes(); }

}  // namespace ostrel::host
