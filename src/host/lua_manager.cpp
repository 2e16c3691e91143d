/*
 * Runs the game's Lua scripts from start to end and carries the engine's ticks into them.
 * Initialize sets up an interpreter, requires the entry script, takes the global table as the game
 * and calls GameInit; Start calls GameStart and registers the updates; Destroy takes all of it
 * down again. The interpreter, the game and the entry script's name are shared through Current(),
 * while two flags make repeated calls of Initialize and Start do nothing. Start needs an
 * Initialize that succeeded, since it calls the game without testing for it.
 */
#include "host/lua_manager.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "base/files.h"
#include "base/number.h"
#include "base/ordered_map.h"
#include "core/log/log.h"
#include "engine/device/application.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

// The game is a view of the interpreter's global table, so it has to be let go before the
// interpreter is disposed; Destroy keeps to that order.
struct Scripts {
  Ref<lua::Interpreter> interpreter;
  Ref<ILuaEnv> iLuaEnv;
  std::string entryScript = "Main";
};

/// Never destroyed: closing an interpreter runs finalisers, which is no job for the exit.
Scripts& Current() {
  static Scripts& scripts = *new Scripts;
  return scripts;
}

std::string EntryScriptFile() { return fmt::format("LuaScripts/{}.lua", Current().entryScript); }

/// What the host calls of the game; it never calls GameReStart.
constexpr std::array<std::string_view, 8> kGameFunctions{
    "GameInit",       "GameStart", "GameUpdate", "GameFixedUpdate",
    "GameLateUpdate", "GameFocus", "GamePause",  "GameQuit"};

std::string MissingGameFunction(std::string_view name) {
  return fmt::format(
      "no such function {0}: the entry script {1} defines no global {0}; define it, "
      "empty if need be: function {0}() end",
      name, EntryScriptFile());
}

// Holds no function handles: each step passes the name of its global, and a name that has no
// function gets the text of MissingGameFunction.
struct ScriptedEnv final : lua::TableAdapter, ILuaEnv {
  using Self = TableAdapter;

  explicit ScriptedEnv(const Value& globals) : TableAdapter(globals) {
    table->SetMissingFunctionText(&MissingGameFunction);
  }

  void GameInit() override { table->Invoke("GameInit"); }
  void GameStart() override { table->Invoke("GameStart"); }
  void GameReStart() override { table->Invoke("GameReStart"); }
  void GameQuit() override { table->Invoke("GameQuit"); }
  void GamePause() override { table->Invoke("GamePause"); }
  void GameFocus() override { table->Invoke("GameFocus"); }
  void GameUpdate(uint32_t time, uint32_t unscale, float scale) override {
    table->Invoke("GameUpdate", time, unscale, scale);
  }
  void GameFixedUpdate(uint32_t time, uint32_t unscale, float scale) override {
    table->Invoke("GameFixedUpdate", time, unscale, scale);
  }
  void GameLateUpdate(uint32_t time, uint32_t unscale, float scale) override {
    table->Invoke("GameLateUpdate", time, unscale, scale);
  }
};

struct ScriptedEnvConst final : lua::TableAdapter, LuaEnvConst {
  using Self = TableAdapter;
  using TableAdapter::TableAdapter;

  OptionalText GetMessage_ID_Name() override { return Text("Message_ID_Name"); }
  OptionalText GetMessage_Manager_Name() override { return Text("Message_Manager_Name"); }
  OptionalText GetMessage_ID_End_Name() override { return Text("Message_ID_End_Name"); }

  OptionalText Text(const char* key) const { return table->Get<OptionalText>(key); }
};

/// Whether the global table gives a function of that name. A game may guard its globals with an
/// `__index` that raises for an undefined one: that counts as missing, and the warning never ends
/// the start.
bool IsDefined(std::string_view name) {
  try {
    const Value function = LuaManager::GetLuaObject<Value>(std::string(name));
    // A table counts as well, since one with a __call metamethod can be called like a function.
    // Whether it has one is not checked.
    return function.Is<lua::LuaFunction>() || function.Is<lua::LuaTable>();
  } catch (const lua::LuaError&) {
    return false;
  }
}

/// A run on a desktop never loses focus, so that a game without GameFocus would pass every run and
/// fail on a phone.
void WarnOfMissingFunctions() {
  std::vector<std::string> missing;
  for (const std::string_view name : kGameFunctions) {
    if (!IsDefined(name)) missing.emplace_back(name);
  }
  if (missing.empty()) return;
  Log::Warning(fmt::format(
      "the entry script {} defines no {}: each call of one fails until it is defined, empty if "
      "need be (function {}() end)",
      EntryScriptFile(), Join(missing, ", "), missing.front()));
}

/// No copy is needed, since a call into Lua may drop the handle that it goes through.
const Ref<ILuaEnv>& Game() { return Current().iLuaEnv; }

/// Wraps around after 49.7 days.
uint32_t Milliseconds(float seconds) {
  // Goes through a 64-bit integer because converting a float beyond the range of uint32_t directly
  // is undefined in C++, whereas narrowing an integer wraps. 1.5 seconds give 1500.
  return static_cast<uint32_t>(Truncate<int64_t>(seconds * 1000));
}

/// The step is a template argument, so that each call is a plain virtual one.
template <void (ILuaEnv::*step)(uint32_t, uint32_t, float)>
void CallWithTimes() {
  const Scripts& scripts = Current();
  if (!scripts.interpreter) return;
  ((*scripts.iLuaEnv).*step)(Milliseconds(Time::Now()), Milliseconds(Time::UnscaledTime()),
                             Time::GetTimeScale());
}

void QuitGame() {
  // The slot is emptied before GameQuit runs, so a Destroy called from within it finds no game and
  // does not quit twice. The local handle keeps the game alive for the call and is dropped on
  // return, before Destroy disposes the interpreter.
  const Ref<ILuaEnv> game = std::exchange(Current().iLuaEnv, nullptr);
  // Not an error: a run that ends before the scripts start, or after their start failed and said
  // so, has no game to quit.
  if (!game) return Log::Info("[LuaManager.Destroy], iLuaEnv == null");
  // A failing GameQuit is logged and goes no further, so that Destroy still disposes the
  // interpreter and resets its state.
  try {
    game->GameQuit();
  } catch (const std::exception& error) {
    Log::Error(error, "[LuaManager.Destroy], GameQuit failed");
  }
}

std::vector<std::string> FilesBelow(const std::string& folder, std::string_view pattern) {
  const std::string full = path::Combine(Application::GetDataPath(), folder);
  if (!files::FolderExists(full)) return {};
  return files::List(full, files::Depth::Recursive, pattern);
}

/// The paths of the editor's scripts and tables by their module names.
TextMap<std::string> FindLocalModules() {
  TextMap<std::string> modules;
  // Folders do not enter the name: UI/Panel.lua becomes the module "Panel". When a second script
  // of that name turns up, it is logged and skipped, and the first one listed stays.
  const auto add = [&](const std::string& file, std::string_view ending, const char* prefix) {
    const std::string name = ReplaceAll(path::FileName(file), ending, "");
    if (modules.contains(name)) return Log::Error("repeat lua file name " + name);
    modules[prefix + name] = ReplaceAll(file, "\\", "/");
  };
  // Loops over a copy, since scripts can reach LuaScriptsFolders through LuaUtils.
  for (const auto folders = LuaUtils::LuaScriptsFolders; const std::string& folder : folders) {
    for (const std::string& file : FilesBelow(folder, "*.lua")) add(file, ".lua", "");
  }
  // Item.lua.txt becomes the module "Configs/Item", whatever its subfolder.
  for (const std::string& file : FilesBelow("Configs/ConfigsLua", "*.txt")) {
    add(file, ".lua.txt", "Configs/");
  }
  return modules;
}

}  // namespace

const Ref<lua::Interpreter>& LuaManager::GetLuaEnv() { return Current().interpreter; }

void LuaManager::SetLuaEnv(Ref<lua::Interpreter> interpreter) {
  Current().interpreter = std::move(interpreter);
}

// Lets a caller prepare the interpreter ahead of time; Initialize then takes it over instead of
// making its own.
Ref<lua::Interpreter> LuaManager::PreCreateLuaEnv() {
  isPreCreateLuaEnv = true;
  SetLuaEnv(New<lua::Interpreter>());
  return GetLuaEnv();
}

void LuaManager::Initialize(std::string_view luaFileName) {
  if (isInitialized_) return;
  // Unless isPreCreateLuaEnv is set, a new interpreter replaces whatever is held.
  if (!isPreCreateLuaEnv || !GetLuaEnv()) SetLuaEnv(New<lua::Interpreter>());
  // Has to precede the loading of the entry script, whose require looks for the module through the
  // loaders.
  AddLoader(*GetLuaEnv());
  Current().entryScript = luaFileName;
  LoadLuaScriptFile(luaFileName);
  Current().iLuaEnv = GetLuaObject<Ref<ILuaEnv>>("_G");
  Game()->GameInit();
  // Set last, so that after an error in the entry script or in GameInit the next Initialize tries
  // again, and focus and pause events are not passed on.
  isInitialized_ = true;
}

void LuaManager::Start() {
  if (isActive_) return;
  Game()->GameStart();
  // Checked after GameStart, so that functions which the game defines only while starting are not
  // reported.
  WarnOfMissingFunctions();
  // Registered only now, so that no update reaches a game before its GameStart has returned; if
  // that raises, none is registered.
  AddToUpdate(&Update, &FixedUpdate, &LateUpdate);
  isActive_ = true;
}

void LuaManager::Destroy() {
  isPreCreateLuaEnv = false;
  Log::Info("[LuaManager.Destroy]");
  // Must precede QuitGame: the update steps test only for the interpreter, which is still there
  // when the game is already gone.
  RemoveToUpdate(&Update, &FixedUpdate, &LateUpdate);
  QuitGame();
  if (const Ref<lua::Interpreter> interpreter = GetLuaEnv()) interpreter->Dispose();
  isActive_ = false;
  isInitialized_ = false;
  SetLuaEnv(nullptr);
}

// Begins again with a new interpreter, so no Lua global of the earlier run survives.
void LuaManager::ReStart() {
  Destroy();
  Initialize();
  Start();
}

void LuaManager::Update() {
  CallWithTimes<&ILuaEnv::GameUpdate>();
  // The interpreter is tested again here, because GameUpdate may have led to Destroy.
  if (GetLuaEnv() && Time::Now() - LastGcTime > gcInterval) {
    GetLuaEnv()->ReleaseDropped();
    LastGcTime = Time::Now();
  }
}

void LuaManager::FixedUpdate() { CallWithTimes<&ILuaEnv::GameFixedUpdate>(); }

void LuaManager::LateUpdate() { CallWithTimes<&ILuaEnv::GameLateUpdate>(); }

void LuaManager::GameFocus() {
  if (isInitialized_) Game()->GameFocus();
}

void LuaManager::GamePause() {
  if (isInitialized_) Game()->GamePause();
}

// Without an interpreter even a given table yields null, on which LoadLuaScriptFile returns
// without loading.
Ref<LuaTable> LuaManager::TableOrGlobals(const Ref<LuaTable>& table) {
  if (!GetLuaEnv()) return nullptr;
  return table.IsEmpty() ? GetLuaEnv()->Globals() : table;
}

std::vector<Value> LuaManager::DoString(std::string_view chunk, std::string_view chunkName,
                                        const Ref<LuaTable>& env) {
  // A copy of the handle, not the shared slot: the chunk may lead to Destroy, which empties the
  // slot while Run is still at work.
  const Ref<lua::Interpreter> interpreter = GetLuaEnv();
  return interpreter ? interpreter->Run(chunk, chunkName, env) : std::vector<Value>();
}

void LuaManager::LoadLuaScriptFile(std::string_view name, std::string_view path) {
  LoadLuaScriptFile(name, path, TableOrGlobals(nullptr));
}

void LuaManager::LoadLuaScriptFile(std::string_view name, const Ref<LuaTable>& table) {
  LoadLuaScriptFile(name, "", table);
}

void LuaManager::LoadLuaScriptFile(std::string_view name, std::string_view path,
                                   const Ref<LuaTable>& table) {
  if (!table) return;
  // The path is put directly before the name and must bring its own slash: "UI/" and "Main" give
  // require 'UI/Main'. As require caches modules, loading the same one again in one interpreter
  // does not run it again.
  DoString(fmt::format("require '{}{}'", path, name), fmt::format("Load {}{}.lua", path, name),
           table);
}

void LuaManager::TraceBack() {
  DoString("local rs = debug.traceback(); Logger.Error(rs);", "chunk");
}

OptionalText LuaManager::OnLocalLoad(std::string& fileName) {
  // Built on the first request and kept for the process, across restarts too. A script added later
  // is not found, but the text of a known one is read from disk on each load.
  static std::optional<TextMap<std::string>> luaFileMapDict;
  // Engaged before the scan, whose errors may reach a script that requires a module.
  if (!luaFileMapDict) {
    luaFileMapDict.emplace();
    luaFileMapDict = FindLocalModules();
  }

  // Changes the caller's string as well: "Main.lua" comes back as "Main", the form that the map's
  // keys have.
  if (fileName.ends_with(".lua")) fileName = ReplaceAll(fileName, ".lua", "");
  const auto found = luaFileMapDict->find(fileName);
  if (found == luaFileMapDict->end() || !files::Exists(found->second)) return std::nullopt;
  std::string source = files::ReadBytes(found->second);
  // An empty file is logged as an error yet still returned as found; only an unknown or vanished
  // file gives nullopt.
  if (source.empty()) Log::Error("[LuaManager.LuaLoader]__" + fileName + "__load failed!");
  return source;
}

void LuaUtils::PreloadType(std::string_view fullTypeName) {
  // Without an interpreter the request is dropped, not kept for a later one, so it has to follow
  // the interpreter's creation.
  if (const auto interpreter = LuaManager::GetLuaEnv()) interpreter->PrepareType(fullTypeName);
}

void ILuaEnv::Describe(TypeBuilder<ILuaEnv>& type) { type.AdaptedBy<ScriptedEnv>(); }

void LuaEnvConst::Describe(TypeBuilder<LuaEnvConst>& type) { type.AdaptedBy<ScriptedEnvConst>(); }

void LuaUtils::Describe(TypeBuilder<LuaUtils>& type) {
  type.StaticField("LuaScriptsFolders", &LuaScriptsFolders)
      .StaticMethod("PreloadType", &PreloadType);
}

}  // namespace ostrel::host
