#include "app/types.h"

#include "devtools/types.h"
#include "reflect/registry.h"
#include "sdk/types.h"

namespace ostrel::app {

void RegisterTypes() {
  devtools::RegisterTypes();
  sdk::RegisterTypes();
}

}  // namespace ostrel::app
