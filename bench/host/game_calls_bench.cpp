#include <lua.hpp>

#include "host/lua_manager.h"
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel::host {
namespace {

constexpr const char* kGame = R"(
  function GameInit() end
  function GameStart() end
  function GameQuit() end
  function GameUpdate(self, time, unscale, scale) end
  function GameFixedUpdate(self, time, unscale, scale) end
  function GameLateUpdate(self, time, unscale, scale) end)";

/// A message handler as the host's calls have: it keeps the traceback of an error.
int KeepTraceback(lua_State* L) {
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}

void CallByHand(lua_State* L, const char* name, int handler = 0) {
  lua_getglobal(L, name);
  lua_pushglobaltable(L);
  lua_pushinteger(L, 1000);
  lua_pushinteger(L, 1000);
  lua_pushnumber(L, 1);
  if (lua_pcall(L, 4, 0, handler) != LUA_OK) std::abort();
}

/// As the host calls: room on the stack checked, a message handler, the stack put back after.
void CallProtectedByHand(lua_State* L, const char* name) {
  lua_checkstack(L, 12);
  lua_pushcfunction(L, &KeepTraceback);
  const int handler = lua_gettop(L);
  CallByHand(L, name, handler);
  lua_settop(L, handler - 1);
}

using GameCallsBench = kit::EngineTest;

TEST_F(GameCallsBench, TheThreeCallsOfAFrame) {
  using Step = LuaManager::Step;
  Step update, fixed, late;
  LuaManager::AddToUpdate = [&](const Step& a, const Step& b, const Step& c) {
    std::tie(update, fixed, late) = std::tie(a, b, c);
  };
  LuaManager::AddLoader = [](lua::Interpreter& lua) {
    lua.AddLoader([](std::string&) { return OptionalText(kGame); });
  };
  LuaManager::Initialize();
  LuaManager::Start();

  const std::unique_ptr<lua_State, decltype(&lua_close)> plain(luaL_newstate(), &lua_close);
  ASSERT_EQ(luaL_dostring(plain.get(), kGame), LUA_OK);

  const auto frame = [&] {
    fixed();
    update();
    late();
  };
  constexpr const char* kSteps[] = {"GameFixedUpdate", "GameUpdate", "GameLateUpdate"};
  // The first bar is missed against bare lua_pcall calls, which give up what every call of the
  // host keeps: room on the stack checked, a message handler that keeps the traceback of an error
  // for the log and the count of script errors, and the stack put back as it was. The second figure
  // adds those by hand, and what keeps it a tenth to three tenths over its bar is the look-up of
  // each step by name on each call, raw and then protected for a metatable. A step may replace
  // the function of a later one, which must be called that same frame, so the steps cannot be
  // looked up once a frame; and knowing when a global changes would need a proxy for the global
  // table, which scripts would see. The clocks read for each call are under 3% of its cost.
  bench::Compare("the three calls of a frame over hand-written ones", 1.5, frame, [&] {
    for (const char* name : kSteps) CallByHand(plain.get(), name);
  });
  bench::Compare("the three calls of a frame over hand-written ones with the host's protection",
                 1.5, frame, [&] {
                   for (const char* name : kSteps) CallProtectedByHand(plain.get(), name);
                 });
  bench::Report("allocations in them", static_cast<double>(bench::CountAllocations(frame)), 0);
  LuaManager::Destroy();
}

}  // namespace
}  // namespace ostrel::host
