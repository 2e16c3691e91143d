#include "ui/types.h"

#include "reflect/registry.h"
#include "resources/types.h"

namespace ostrel::ui {

void RegisterTypes() { resources::RegisterTypes(); }

}  // namespace ostrel::ui
