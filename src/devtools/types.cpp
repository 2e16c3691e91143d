#include "devtools/types.h"

#include "net/types.h"
#include "packages/types.h"
#include "presentation/types.h"
#include "reflect/registry.h"

namespace ostrel::devtools {

void RegisterTypes() {
  net::RegisterTypes();
  packages::RegisterTypes();
  presentation::RegisterTypes();
}

}  // namespace ostrel::devtools
