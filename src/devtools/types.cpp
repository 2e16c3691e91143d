#include "devtools/types.h"

#include "devtools/settings/runtime_debug_settings.h"
#include "net/types.h"
#include "packages/types.h"
#include "presentation/types.h"
#include "reflect/registry.h"

namespace ostrel::devtools {

void RegisterTypes() {
  net::RegisterTypes();
  packages::RegisterTypes();
  presentation::RegisterTypes();
  Register<IDebugWidget, BaseRuntimeDebugSettings, RuntimeDebugSettings, GameRuntimeDebugSettings,
           RemoteRuntimeDebugSettings, LuaRuntimeDebugSetting>();
}

}  // namespace ostrel::devtools
