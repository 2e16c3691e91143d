#include "net/types.h"

#include "host/types.h"
#include "reflect/registry.h"

namespace ostrel::net {

void RegisterTypes() { host::RegisterTypes(); }

}  // namespace ostrel::net
