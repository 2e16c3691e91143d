#include "devtools/types.h"

#include "devtools/settings/debug_console_overlay.h"
#include "devtools/settings/launch_debug_widget.h"
#include "devtools/settings/runtime_debug_settings.h"
#include "devtools/tools/editor_attributes.h"
#include "devtools/tools/perform_debug_tool.h"
#include "devtools/tools/write_log.h"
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
  Register<LaunchDebugWidget, LaunchDebugBoolItem, LaunchDebugStringItem, LaunchDebugDropDownItem,
           BoolData, StringData, EnumData, DebugConsoleOverlay>();
  using namespace CommonSerializeObjectGUI;
  Register<WriteLog, WriteText, PerformDebugTool, COSPathTag, CSOFieldLabelAttribute,
           COSScrollAttribute, COSTurnPageAttribute, CSOFilePathSelectToolAttribute,
           CSODirPathSelectToolAttribute, CSOPathOpenDirInExplorerToolAttribute,
           AttributeUtility>();
}

}  // namespace ostrel::devtools
