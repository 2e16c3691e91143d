#include "app/types.h"

#include "app/escape_manager.h"
#include "app/game_app.h"
#include "app/kit_operations.h"
#include "app/lua_sources/custom_lua_loader.h"
#include "app/ui_utils.h"
#include "devtools/types.h"
#include "reflect/registry.h"
#include "sdk/types.h"

namespace ostrel::app {

void RegisterTypes() {
  devtools::RegisterTypes();
  sdk::RegisterTypes();
  Register<AppBase, GameApp, EscapeManager, CustomLuaLoader>();
  Register<UiUtils, UiUtils::alignmentX, UiUtils::alignmentY>();
  RegisterKitOperations();
}

}  // namespace ostrel::app
