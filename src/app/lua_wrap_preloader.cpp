#include "app/lua_wrap_preloader.h"

#include <fmt/format.h>

#include "app/app_base.h"
#include "reflect/registry.h"

namespace ostrel::app {
namespace {

/// Takes its frame like any other entry. It holds the place of a type that needs no wrapper of its
/// own: an engine type that the runtime has no use for, or an unnamed handler type.
constexpr std::string_view kNone;

/// The engine's types go by their full names, the others without their namespaces. A name in
/// brackets holds a place too: that of a handler type, for which Lua gives a function, or of a type
/// that nothing here has.
// clang-format off
constexpr std::string_view types[] = {
    "Launcher", "Launcher.DevelopControllerType", "Launcher.GameOrientationEnum", kNone,
    "LuaLogger", "GameApp", "Stagehost.StageNode",
    "Stagehost.Camera", kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    "Stagehost.Canvas", kNone, "Log.LogLevel", "Log",
    "Stagehost.RectTransform", "Stagehost.RectTransform.Edge", "Stagehost.RectTransform.Axis", kNone,
    "GlobalEvent", "ResourceLoader", "Stagehost.Application", kNone, kNone, kNone,
    "Stagehost.StageObject", "LuaTimeInfo", "LuaAudioUtils", "NivGameAudioUtils",
    "UIScreenOrientationChecker", "SdkInterface", "(SdkInterface.LuaCallBack)", "SdkInterfaceDefault",
    "GameStepController", "LanguageTextUtils", "OstrelText", "Stagehost.RuntimePlatform",
    "AppBase", "UIDataElement", "EventNumberUtils", "RenderTextureTools", "UIUVMoveBridage",
    "OstrelButton", "(OstrelButton.OnClickButton)", "(OstrelButton.LuaCallBack)",
    "OstrelButton.TextStateType", "OstrelButton.FontStyle",
    "InputChecker", "(InputChecker.DenyCheck)", "(InputChecker.DenyCheckSet)", "GamePerformSwitch",
    "EscapeManager", "(EscapeManager.LuaCallBack)", "Stagehost.Time", "ScreenOrientationUtils",
    "OstrelKit.UiUtils", "OstrelKit.UiUtils.alignmentX", "OstrelKit.UiUtils.alignmentY", "PackageManager",
    "Stagehost.Transform", "Stagehost.Component", "UiDepth", "UiDepth.Mode", "Stagehost.Vector2",
    "OstrelInputField", "(OstrelInputField.OnValidateInputExtra)", "OstrelToggle",
    "Stagehost.GlyphText", "(LinkOpener)", "OstrelImage", "Stagehost.Sprite", "BaseEvent", "PrefStore",
    "Stagehost.Button", kNone, "Stagehost.Selectable", "Stagehost.Selectable.Transition",
    "Stagehost.UIBehaviour", "Stagehost.Behaviour", kNone, kNone, kNone,
    "Stagehost.Toggle", "Stagehost.Toggle.ToggleTransition", "LuaUtils", "Stagehost.TextGraphic",
    "Stagehost.RectUtility", "UiTween",
};
// clang-format on

bool HoldsAPlaceOnly(std::string_view entry) { return entry.empty() || entry.starts_with('('); }

std::string FullNameOf(std::string_view entry) {
  const std::string_view outermost = entry.substr(0, entry.find('.'));
  const Type* type = FindTypeByAnyName(outermost);
  return type ? type->FullName() + std::string(entry.substr(outermost.size())) : std::string(entry);
}

Frameloop Preload(Weak<lua::Interpreter> interpreter) {
  for (const std::string_view entry : types) {
    if (!HoldsAPlaceOnly(entry)) interpreter->PrepareType(FullNameOf(entry));
    co_await NextFrame();
    if (!interpreter) co_return;
  }
  Log::Info(fmt::format("Lua wrapper preload completed:{}", std::size(types)));
}

}  // namespace

std::vector<std::string> LuaWrapPreloader::TypeNames() {
  std::vector<std::string> names;
  for (const std::string_view entry : types) {
    names.push_back(HoldsAPlaceOnly(entry) ? "" : FullNameOf(entry));
  }
  return names;
}

void LuaWrapPreloader::Start(const Ref<lua::Interpreter>& interpreter) {
  AppBase::StartFrameloop(Preload(interpreter));
}

}  // namespace ostrel::app
