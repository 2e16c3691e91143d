#include "app/types.h"

#include "app/escape_manager.h"
#include "app/game_app.h"
#include "app/game_step_controller.h"
#include "app/kit_operations.h"
#include "app/lua_sources/custom_lua_loader.h"
#include "app/lua_sources/remote_lua_loader.h"
#include "app/lua_sources/unencrypted_lua_code_loader.h"
#include "app/ui_utils.h"
#include "devtools/types.h"
#include "reflect/registry.h"
#include "sdk/types.h"

namespace ostrel::app {

void RegisterTypes() {
  devtools::RegisterTypes();
  sdk::RegisterTypes();
  Register<AppBase, GameApp, EscapeManager, CustomLuaLoader>();
  Register<RemoteLuaLoader, UnencryptedLuaCodeLoader, GameStepController>();
  Register<UiUtils, UiUtils::alignmentX, UiUtils::alignmentY>();
  RegisterKitOperations();
}

}  // namespace ostrel::app
