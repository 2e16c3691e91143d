/*
 * Enters this folder's reflected types into the registry, after those of the three modules it
 * builds on. The types are template arguments of Register, so a new one needs its header included
 * here and a place in one of the lists. Order inside a list can matter, as with the debugger
 * panels, so the lists should not be sorted. No guard stops a repeated call: it runs all the
 * registrations again and relies on them to accept types that are already known.
 */
#include "devtools/types.h"

#include "devtools/browser/runtime_debug_stagehost.h"
#include "devtools/debugger/debugger_panel.h"
#include "devtools/debugger/runtime_debuger.h"
#include "devtools/editor/content_utils.h"
#include "devtools/settings/debug_console_overlay.h"
#include "devtools/settings/launch_debug_widget.h"
#include "devtools/settings/runtime_debug_settings.h"
#include "devtools/tools/editor_attributes.h"
#include "devtools/tools/perform_debug_tool.h"
#include "devtools/tools/simple_console.h"
#include "devtools/tools/write_log.h"
#include "devtools/viewer/node_debuger.h"
#include "net/types.h"
#include "packages/types.h"
#include "presentation/types.h"
#include "reflect/registry.h"

namespace ostrel::devtools {

void RegisterTypes() {
  // The modules underneath go first, so their types are known before the ones here are described.
  net::RegisterTypes();
  packages::RegisterTypes();
  presentation::RegisterTypes();
  // The base class stands ahead of the two settings groups that derive from it.
  Register<IDebugWidget, BaseRuntimeDebugSettings, RuntimeDebugSettings, GameRuntimeDebugSettings,
           RemoteRuntimeDebugSettings, LuaRuntimeDebugSetting>();
  Register<LaunchDebugWidget, LaunchDebugBoolItem, LaunchDebugStringItem, LaunchDebugDropDownItem,
           BoolData, StringData, EnumData, DebugConsoleOverlay>();
  // The tabs come out in this order.
  Register<DebuggerPanel, GuideConsolePanel, RuntimeDebugStagehostPanel,
           SilentDownloaderConsolePanel>();
  Register<RuntimeDebuger, RuntimeDebuger::TabItem, RuntimeDebuger::EntryButtonDrag,
           RuntimeDebugerElements, SilentDownloaderConsole>();
  Register<RuntimeDebugNodeType, RuntimeDebugStagehostNodeData,
           BaseRuntimeDebugStagehostNodeCreator, RDKRootCreateSceneNodeCreator,
           RDKSceneCreateObjNodeCreator, RDKObjCreateObjNodeCreator>();
  Register<RuntimeDebugStagehost, RuntimeDebugStagehostTreeView, RuntimeDebugStagehostTreeViewItem,
           RuntimeDebugStagehostComponentView>();
  Register<ValueBox, ObjectDataType, ObjectData, CustomSetAttr, BaseCustomSet,
           CustomeRectTransromSet, CustomSetManager, SerializableAttr, ContentUtils>();
  Register<BaseUIBinder, BooleanBinder, InputFieldFloatBinder, InputFieldStringBinder,
           DefaultToStringBinder, LableBinder, HorizontalLayoutBinder, VerticalLayoutBinder>();
  Register<BaseDraw, BooleanDraw, InputFieldFloatDraw, InputFieldStringDraw, DefaultToStringDraw,
           LableDraw, HorizontalLayoutDraw, VerticalLayoutDraw>();
  Register<BooleanControl, InputFieldFloatControl, InputFieldStringControl, DefaultToStringControl,
           LableControl, LayoutControl>();
  // The viewer and its row component; the viewer finds the latter by class on each copy of its row
  // template.
  Register<NodeDebuger, NodeDebugItem>();
  using namespace CommonSerializeObjectGUI;
  // The path tag enum comes before the three path marks whose constructors and PathTag fields use
  // it. The using directive lets the marks be named without their namespace.
  Register<WriteLog, WriteText, PerformDebugTool, SimpleConsole, COSPathTag, CSOFieldLabelAttribute,
           COSScrollAttribute, COSTurnPageAttribute, CSOFilePathSelectToolAttribute,
           CSODirPathSelectToolAttribute, CSOPathOpenDirInExplorerToolAttribute,
           AttributeUtility>();
}

}  // namespace ostrel::devtools
