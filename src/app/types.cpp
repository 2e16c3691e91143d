#include "app/types.h"

#include "app/escape_manager.h"
#include "app/game_app.h"
#include "devtools/types.h"
#include "reflect/registry.h"
#include "sdk/types.h"

namespace ostrel::app {

void RegisterTypes() {
  devtools::RegisterTypes();
  sdk::RegisterTypes();
  Register<AppBase, GameApp, EscapeManager>();
}

}  // namespace ostrel::app
