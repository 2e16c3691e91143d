#include "presentation/types.h"

#include "reflect/registry.h"
#include "ui/types.h"

namespace ostrel::presentation {

void RegisterTypes() { ui::RegisterTypes(); }

}  // namespace ostrel::presentation
