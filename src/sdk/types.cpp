#include "sdk/types.h"

#include "reflect/registry.h"
#include "sdk_infra/types.h"
#include "ui/types.h"

namespace ostrel::sdk {

void RegisterTypes() {
  sdk_infra::RegisterTypes();
  ui::RegisterTypes();
}

}  // namespace ostrel::sdk
