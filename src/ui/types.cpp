#include "ui/types.h"

#include "reflect/registry.h"
#include "resources/types.h"
#include "ui/text/types.h"

namespace ostrel::ui {

void RegisterTypes() {
  resources::RegisterTypes();
  RegisterTextTypes();
}

}  // namespace ostrel::ui
