#include "ui/types.h"

#include "reflect/registry.h"
#include "resources/types.h"
#include "ui/localization/localization.h"
#include "ui/localization/material_tool.h"
#include "ui/text/types.h"

namespace ostrel::ui {

void RegisterTypes() {
  resources::RegisterTypes();
  RegisterTextTypes();
  Register<Localization, LocalizationConfigration, LocalizationData, LocalizationData::Entry>();
  Register<LocalizationMaterialTool, MaterialProxy, TextureProxy>();
}

}  // namespace ostrel::ui
