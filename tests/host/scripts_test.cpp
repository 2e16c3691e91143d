/*
 * Exercises the bridge between the host's C++ and its Lua scripts from both sides. C++ code puts
 * files, nodes and events in place, Lua chunks run through RunLua act on them or record what
 * reaches them, and the outcome is read back with assertEqual or EvalLua. Several scripts append
 * to a global list, seen, so one joined string checks both the content and the order of calls.
 * Errors that the host logs rather than raises are claimed with ExpectError.
 */
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/device/application.h"
#include "host/lua_logger.h"
#include "host/ui_data_element.h"
#include "kit/launcher_test.h"

namespace ostrel::host {
namespace {

using ScriptsTest = kit::LauncherTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(ScriptsTest, TheEditorsLoaderFindsScriptsByTheirBareNames) {
  gameFolder.Write("Assets/LuaScripts/A/Shop.lua", "first");
  // Both folders feed one set of names, and the first file found keeps a name. A second Shop.lua
  // or Empty is reported and left out.
  gameFolder.Write("Assets/LuaScripts/B/Shop.lua", "second");
  gameFolder.Write("Assets/LuaScripts/Empty.lua", "");
  gameFolder.Write("Configs/ConfigsLua/Deep/Item.lua.txt", "items");
  gameFolder.Write("Configs/ConfigsLua/Empty.lua.txt", "skipped");

  // The loader takes the name by reference and rewrites it without its extension, so each call
  // needs a variable, not a literal.
  std::string name = "Shop.lua";
  EXPECT_EQ(LuaManager::OnLocalLoad(name), "first");
  EXPECT_EQ(name, "Shop");
  ExpectError("repeat lua file name Shop");
  ExpectError("repeat lua file name Empty");
  EXPECT_EQ(LuaManager::OnLocalLoad(name = "Configs/Item"), "items");
  // A folder is no part of a script's name, so "A/Shop" finds nothing although the file exists.
  EXPECT_EQ(LuaManager::OnLocalLoad(name = "A/Shop"), std::nullopt);
  // This file lost its name to Assets/LuaScripts/Empty.lua, so its Configs name was not registered
  // either.
  EXPECT_EQ(LuaManager::OnLocalLoad(name = "Configs/Empty"), std::nullopt);
  EXPECT_EQ(LuaManager::OnLocalLoad(name = "Empty"), "");
  // An empty script is found and returned as "", yet it is also logged as a failed load.
  ExpectError("[LuaManager.LuaLoader]__Empty__load failed!");
}

TEST_F(ScriptsTest, EventsReachTheCurrentInterpreterAfterTheHostsHandlers) {
  // Each record is the id, the argument count and the last argument: event 5 with {1, "b"} becomes
  // "5:2:b". The count comes from args.n because a nil argument would be lost to the # operator.
  constexpr std::string_view kEntry = R"(
    seen = {}
    Notify = {CS_DispatcherHandle = function(id, args)
      assert(args[1] ~= "bad", "the entry fails")
      seen[#seen + 1] = ("%d:%d:%s"):format(id, args.n, args[args.n])
    end})";
  Launch();
  RunLua(kEntry);
  // An id reaches Lua while it is registered, even with a nil handler, so after RemoveEvent the
  // second event 6 leaves no record. The "bad" event fails inside the entry, which is logged and
  // does not stop this script. It adds no second "host" either, since a handler of AddEvent is not
  // run by DispatchEventSingle.
  RunLua(R"(
    local Events = Host.Ostrel.Event.GlobalEvent
    Events.AddEvent(5, nil)
    Events.AddEvent(5, function() seen[#seen + 1] = "host" end)
    Events.AddEvent(6, nil)
    Events.AddEventSingle(6, nil)
    Events.DispatchEvent(5, {1, "b"})
    Events.DispatchEventSingle(6, nil)
    Events.RemoveEvent(6, nil)
    Events.DispatchEventSingle(6, 1)
    Events.DispatchEventSingle(5, "bad")
    assertEqual(table.concat(seen, " "), "host 5:2:b 6:1:nil"))");
  ExpectError("the entry fails");

  // With the interpreter gone, "lost" must vanish quietly. Running kEntry again sets up Notify and
  // an empty seen for the events that follow.
  Lua()->Dispose();
  GlobalEvent::DispatchEventSingle(5, "lost");
  RunLua(kEntry);
  GlobalEvent::DispatchEventSingleAsyn(5, "again");
  // The asynchronous event gets a frame to arrive in before Destroy; "late" comes after Destroy
  // and must leave no record.
  Step();
  GlobalEvent::Destroy();
  GlobalEvent::DispatchEventSingle(5, "late");
  EXPECT_EQ(EvalLua("table.concat(seen, ' ')").ToText(), "5:1:again");
}

TEST_F(ScriptsTest, AMissingGameFunctionIsNamedOnceAfterTheStartAndAtEachCall) {
  // GameUpdate is a table and passes as defined, while the number in GameFocus does not, so only
  // the latter is in the warning below.
  RunLua(R"(package.preload.Main = function()
    function GameInit() end
    function GameStart() end
    GameUpdate = {}
    GameFocus = 1
  end)");
  LuaManager::Initialize("Main");
  LuaManager::Start();
  // ElementsAre with a single matcher also proves that there is one warning for all the names, not
  // one for each.
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ElementsAre(HasSubstr("the entry script LuaScripts/Main.lua defines no "
                                    "GameFixedUpdate, GameLateUpdate, GameFocus, GamePause, "
                                    "GameQuit: each call of one fails until it is defined")));
  EXPECT_THAT([] { LuaManager::GameFocus(); },
              ::testing::Throws<lua::LuaError>(::testing::Property(
                  &lua::LuaError::what,
                  HasSubstr("no such function GameFocus: the entry script LuaScripts/Main.lua "
                            "defines no global GameFocus; define it, empty if need be: function "
                            "GameFocus() end"))));
  // Each call looks the function up again.
  RunLua("function GameFocus() focused = true end");
  LuaManager::GameFocus();
  EXPECT_TRUE(EvalLua("focused").As<bool>());
  // Destroy calls GameQuit, which is missing too, but here the failure goes to the console instead
  // of being thrown.
  LuaManager::Destroy();
  ExpectError("no such function GameQuit: the entry script LuaScripts/Main.lua");
}

TEST_F(ScriptsTest, AGameThatGuardsItsGlobalsStartsAndIsWarnedOfWhatItLacks) {
  // From GameStart on, a plain read of an undefined global raises an error. The check for missing
  // functions comes later, so it must get past this guard to find that GameFocus is absent.
  RunLua(R"(package.preload.Main = function()
    function GameInit() end
    function GameStart()
      setmetatable(_G, {__index = function(_, key) error("undefined global " .. key) end})
    end
    function GameUpdate() end
    function GameFixedUpdate() end
    function GameLateUpdate() end
    function GamePause() end
    function GameQuit() end
  end)");
  LuaManager::Initialize("Main");
  LuaManager::Start();
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ElementsAre(HasSubstr("the entry script LuaScripts/Main.lua defines no GameFocus:")));
  EXPECT_TRUE(LuaManager::IsActive());
  LuaManager::Destroy();
}

TEST_F(ScriptsTest, ALuaComponentForwardsItsLifeToItsInstance) {
  constexpr std::string_view kPanel =
      R"({"name": "Panel", "components": [{"type": "LuaComponent", "luaClassName": "Shop"}]})";
  // No NewLuaClass exists yet, so this component gets no instance. Its node is also called Panel,
  // so any call it forwarded would show up as a repeated record below.
  const Weak<StageNode> tooEarly = Spawn(kPanel);
  RunLua(R"(
    seen = {}
    local class = {}
    for _, name in ipairs{"Awake", "OnEnable", "OnDisable", "OnDestroy"} do
      class[name] = function(self) seen[#seen + 1] = self.id .. name end
    end
    function _G:NewLuaClass(name, node)
      if name == "Shop" then return setmetatable({id = node.name}, {__index = class}) end
    end)");
  // A component without a class name must stay silent as well.
  Spawn(R"({"components": [{"type": "LuaComponent"}]})");
  const Weak<StageNode> panel = Spawn(kPanel);
  Step();
  StageObject::Destroy(panel);
  StageObject::Destroy(tooEarly);
  Step();
  EXPECT_EQ(EvalLua("table.concat(seen, ' ')").ToText(),
            "PanelAwake PanelOnEnable PanelOnDisable PanelOnDestroy");

  // Disabling a component whose interpreter is disposed must neither fail nor log an error.
  const Weak<StageNode> survivor = Spawn(kPanel);
  Lua()->Dispose();
  survivor->SetActive(false);
}

TEST_F(ScriptsTest, ADataElementBindsItsObjectsIntoNestedTables) {
  WriteResource("Notes.txt", "notes");
  WriteResource("Row.blueprint", "{}");
  // "." is the element's own node, the part after "#" picks a component of the named child, and
  // the names with an extension are the resources written above.
  WriteResource("Panel.blueprint", R"({"components": [{"type": "UIDataElement", "dataelements": [
      {"mName": "root", "mObj": "."}, {"mName": "title", "mObj": "Header#Text"},
      {"mName": "header", "mObj": "Header#UIDataElement"}, {"mName": "gone", "mObj": "Gone"},
      {"mName": "notes", "mObj": "Notes.txt"}, {"mName": "row", "mObj": "Row.blueprint"}]}],
    "children": [{"name": "Gone"}, {"name": "Header", "components": [{"type": "Text", "text": "Hi"},
      {"type": "UIDataElement", "dataelements": [{"mName": "node", "mObj": "."}]}]}]})");
  const Weak<StageNode> blueprint = Resources::Load<StageNode>("Panel");
  Lua()->Globals()->Set("panel", Instantiate(*blueprint)->GetComponent<UIDataElement>());
  // The entry "gone" now points to a destroyed object and must bind as nil.
  StageObject::DestroyImmediate(StageNode::Find("Gone"));
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(blueprint) << "An entry must not keep its own tree.";

  // Binding fills the header table that is already there, so kept survives. Both AddObject calls
  // on panel are refused with a logged error, which leaves the six entries. Adding panel to its
  // own header closes a loop that Bind reports. RemoveAt counts from 0: header began with one
  // entry, so index 1 is the added panel.
  RunLua(R"(
    local ui = {header = {kept = true}}
    Host.UIDataElement.TryBindToLuaTable(panel.transform, ui)
    assertEqual(ui.root.transform, panel.transform)
    assertEqual(ui.title.text, "Hi")
    assertEqual(ui.header.node.name, "Header")
    assertEqual(ui.notes.text, "notes")
    assertEqual(ui.row.name, "Row")
    assert(ui.header.kept and ui.gone == nil)

    panel:AddObject("again", ui.title)
    panel:AddObject(nil)
    assertEqual(#panel.dataelements, 6)

    local header = panel:GetObject("header")
    header:AddObject(panel)
    assertError(function() panel:Bind({}) end, "contains itself")
    header:RemoveAt(1)
    panel:Bind({}))");
  ExpectError("对象已存在");
  ExpectError("对象为空");
}

TEST_F(ScriptsTest, TheLogHandleLinksStackLinesToTheirScripts) {
  gameFolder.Write("LuaScripts/UI/Shop.lua", "");
  const Ref<LuaLogHandle> handle = LuaLogger::GetHandle();
  // The line of Shop becomes a link to the full path, with 12 in the link's text. Lost has no
  // file, so its line is replaced by nothing and its name is logged.
  EXPECT_EQ(handle->mRegex.Replace("\tShop:12: in Open\n\tLost:1: in main", handle->mLogEvaluator),
            R"( in Open -(at <a href="Assets" line="0">)" + Application::GetDataPath() +
                "/LuaScripts/UI/Shop.lua:12</a>)\n");
  EXPECT_THAT(ConsoleText(), HasSubstr("路径有误:Lost"));
}

TEST_F(ScriptsTest, TheTimeTableIsInMillisecondsButForTheRealTime) {
  // One second is 60 frames of 1/60 s, so time is near 1000 while realtime stays near 1.
  StepSeconds(1);
  RunLua(R"(
    local info = {}
    Host.OstrelLua.LuaTimeInfo.GetTimeInfo(info)
    assertNear(info.time, 1000, 20)
    assertNear(info.realtime, 1, 0.02)
    assertNear(info.fixedDeltaTime, 20)
    assertEqual(info.frameCount, 60)
    assertEqual(info.localTime % 1000, info.msec))");
}

}  // namespace
}  // namespace ostrel::host
