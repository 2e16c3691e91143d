#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "lua/handles.h"
#include "lua/interpreter.h"
#include "reflect/callback.h"

namespace ostrel::host {

/// The game's global functions. Each is looked up at the call, and gets the global table first.
class ILuaEnv {
  OSTREL_INTERFACE(ILuaEnv, "OstrelLua.Luas")

 public:
  virtual void GameInit() = 0;
  virtual void GameStart() = 0;
  virtual void GameReStart() = 0;
  virtual void GameQuit() = 0;
  virtual void GamePause() = 0;
  virtual void GameFocus() = 0;
  // The scaled and the unscaled time are in milliseconds.
  virtual void GameUpdate(uint32_t time, uint32_t unscale, float scale) = 0;
  virtual void GameFixedUpdate(uint32_t time, uint32_t unscale, float scale) = 0;
  virtual void GameLateUpdate(uint32_t time, uint32_t unscale, float scale) = 0;
};

/// A script's table of the names that its messages go by.
class LuaEnvConst {
  OSTREL_INTERFACE(LuaEnvConst, "")

 public:
  virtual OptionalText GetMessage_ID_Name() = 0;
  virtual OptionalText GetMessage_Manager_Name() = 0;
  virtual OptionalText GetMessage_ID_End_Name() = 0;
};

/// Owns the one interpreter, and calls the game's scripts. An error in a script reaches the caller
/// as a LuaError. Main thread only.
class LuaManager {
 public:
  using Step = Callback<void()>;
  using StepsHook = Callback<void(const Step& update, const Step& fixed, const Step& late)>;

  /// Seconds of game time between two releases of the Lua values that the host has dropped.
  static constexpr float gcInterval = 1;

  // The app's hooks: for the three per-frame steps, and for the loaders of each new interpreter.
  static inline StepsHook AddToUpdate;
  static inline StepsHook RemoveToUpdate;
  static inline Callback<void(lua::Interpreter&)> AddLoader;
  /// Makes the app install OnLocalLoad outside the editor too.
  static inline bool ForceUseLocalLoad = false;

  /// Empty before the first start, and during a restart.
  static const Ref<lua::Interpreter>& GetLuaEnv();
  static void SetLuaEnv(Ref<lua::Interpreter> interpreter);
  /// Whether the entry script and its GameInit have run.
  static bool IsInitialized() { return isInitialized_; }
  /// From the end of Start until Destroy.
  static bool IsActive() { return isActive_; }
  static float GetLastGcTime() { return LastGcTime; }

  /// Makes the interpreter that Initialize will use, without loaders.
  static Ref<lua::Interpreter> PreCreateLuaEnv();
  /// Installs the loaders, runs the entry script and calls GameInit. Once until Destroy.
  static void Initialize(std::string_view luaFileName = "Main");
  /// Calls GameStart, and joins the per-frame lists. Once until Destroy.
  static void Start();
  /// Calls GameQuit, whose failure is only logged, and disposes the interpreter.
  static void Destroy();
  static void ReStart();

  static void GameFocus();
  static void GamePause();

  // Without an interpreter the rest do nothing, and give none.

  static std::vector<Value> DoString(std::string_view chunk, std::string_view chunkName = {},
                                     const Ref<LuaTable>& env = nullptr);
  /// Requires the module `path` + `name`. With a table, that is the environment of the `require`;
  /// with an empty one nothing runs.
  static void LoadLuaScriptFile(std::string_view name, std::string_view path = {});
  static void LoadLuaScriptFile(std::string_view name, const Ref<LuaTable>& table);
  static void LoadLuaScriptFile(std::string_view name, std::string_view path,
                                const Ref<LuaTable>& table);
  /// Passes the Lua stack to the game's Logger.Error.
  static void TraceBack();

  /// The value at a dotted path, in the table or else among the globals.
  template <class T>
  static T GetInPath(std::string_view path, const Ref<LuaTable>& table = nullptr) {
    const Ref<LuaTable> root = TableOrGlobals(table);
    return root ? root->GetInPath<T>(path) : T();
  }
  template <class T>
  static T GetLuaObject(const Value& key, const Ref<LuaTable>& table = nullptr) {
    const Ref<LuaTable> root = TableOrGlobals(table);
    return root ? root->Get<T>(key) : T();
  }

  /// The editor's loader. It finds a script of LuaScriptsFolders by its bare name, and a table of
  /// Configs/ConfigsLua as "Configs/" and its name. The folders are scanned once.
  static OptionalText OnLocalLoad(std::string& fileName);

 private:
  static Ref<LuaTable> TableOrGlobals(const Ref<LuaTable>& table);
  static void Update();
  static void FixedUpdate();
  static void LateUpdate();

  static inline bool isPreCreateLuaEnv = false;
  static inline bool isInitialized_ = false;
  static inline bool isActive_ = false;
  static inline float LastGcTime = 0;
};

class LuaUtils {
  OSTREL_STATIC_CLASS(LuaUtils, "OstrelLua")

 public:
  /// Where the editor's loader looks; a relative one starts at the game folder.
  static inline std::vector<std::string> LuaScriptsFolders = {"Assets/LuaScripts"};

  /// Makes a type's wrapper ahead of its first use. An unknown name is ignored.
  static void PreloadType(std::string_view fullTypeName);
};

}  // namespace ostrel::host
