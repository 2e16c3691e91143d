#include "host/types.h"

#include "core/types.h"
#include "host/file_utils.h"
#include "host/game_lua_event.h"
#include "host/global_behaviour.h"
#include "host/guide_tool.h"
#include "host/launcher.h"
#include "host/loading_ui.h"
#include "host/lua_component.h"
#include "host/lua_logger.h"
#include "host/lua_manager.h"
#include "host/lua_time_info.h"
#include "host/operations/operations.h"
#include "host/pref_store.h"
#include "host/ui_data_element.h"
#include "reflect/registry.h"

namespace ostrel::host {

void RegisterTypes() {
  core::RegisterTypes();
  RegisterOperations();
  Register<Launcher, Launcher::GameOrientationEnum, Launcher::DevelopControllerType>();
  Register<LaunchConfigrationPakcage, LaunchConfigrationObject, NetConfigration, ResConfigration,
           GameConfigration, SDKConfigration, RemotePackageConfigration>();
  Register<ResLoadEnum, AbLoadEnum, HotfixMod>();
  Register<LuaUtils, GameLuaEvent, LuaTimeInfo, LuaLogger, LuaLogHandle>();
  Register<PrefStore, StagehostPrefStoreImp, FileUtils, StagehostFileUtils>();
  Register<LuaComponent, UIDataElement, DataElement, GlobalBehaviour, GuideTool>();
  Register<SimpleWebGLLaunchLoadingUi, WXSimpleUi>();
}

}  // namespace ostrel::host
