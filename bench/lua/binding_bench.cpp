#include <lua.hpp>

#include "kit/figure.h"
#include "lua/interpreter.h"
#include "reflect/type_builder.h"

namespace ostrel::lua {
namespace {

class Body : public Object {
  OSTREL_CLASS(Body, Object, "Bench")

 public:
  void Move(float x, float y, float z) { height_ = x + y + z; }
  float GetHeight() const { return height_; }

 private:
  float height_ = 0;
};

// Two of the overloads take three arguments, so the types have to decide.
void Body::Describe(TypeBuilder<Body>& type) {
  type.Method("Move", &Body::Move)
      .Property("height", &Body::GetHeight)
      .Method("Place", [](Body&, Body&) {})
      .Method("Place", [](Body&, const std::string&, float, float) {})
      .Method("Place", &Body::Move);
}

class Hero : public Body {
  OSTREL_CLASS(Hero, Body, "Bench")
};

void Hero::Describe(TypeBuilder<Hero>&) {}

Body& CheckHero(lua_State* L) { return **static_cast<Hero**>(luaL_checkudata(L, 1, "Hero")); }

float CheckFloat(lua_State* L, int index) { return static_cast<float>(luaL_checknumber(L, index)); }

int Move(lua_State* L) {
  CheckHero(L).Move(CheckFloat(L, 2), CheckFloat(L, 3), CheckFloat(L, 4));
  return 0;
}

int Place(lua_State* L) {
  return lua_gettop(L) == 4 && lua_type(L, 2) == LUA_TNUMBER ? Move(L) : 0;
}

/// Methods come from the class's table, which inherits from that of its base; then properties.
int Index(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  if (std::string_view(luaL_checkstring(L, 2)) != "height") return 0;
  lua_pushnumber(L, CheckHero(L).GetHeight());
  return 1;
}

/// A message handler as the host's calls have: it keeps the traceback of an error.
int KeepTraceback(lua_State* L) {
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}

/// The same class, bound by hand.
class BindingBench : public testing::Test {
 protected:
  BindingBench() {
    luaL_openlibs(L);
    *static_cast<Hero**>(lua_newuserdatauv(L, sizeof(Hero*), 0)) = hero.Get();
    luaL_newmetatable(L, "Hero");
    luaL_loadstring(L,
                    "local m, p = ... return setmetatable({}, {__index = {Move = m, Place = p}})");
    lua_pushcfunction(L, &Move);
    lua_pushcfunction(L, &Place);
    lua_call(L, 2, 1);
    lua_pushcclosure(L, &Index, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "hero");
    lua->Globals()->Set("hero", hero);
  }
  ~BindingBench() override { lua_close(L); }

  void Compare(const std::string& figure, double bar, std::string_view statement) {
    const std::string script =
        fmt::format("local hero = hero for i = 1, 1000 do {} end", statement);
    const Ref<LuaFunction> loop = lua->Load(script);
    const auto bound = [&] { loop->Invoke(); };
    luaL_loadstring(L, script.c_str());
    bench::Compare(figure + " / by hand", bar, bound, [&] {
      lua_pushvalue(L, -1);
      lua_call(L, 0, 0);
    });
    bench::Report(figure + ": allocations", static_cast<double>(bench::CountAllocations(bound)), 0);
  }

  const Ref<Hero> hero = New<Hero>();
  const Ref<Interpreter> lua = New<Interpreter>();
  lua_State* const L = luaL_newstate();
};

TEST_F(BindingBench, FromLua) {
  Compare("inherited method with three numbers", 1, "hero:Move(i, 2.5, 3)");
  Compare("property read", 1, "local height = hero.height");
  Compare("overloaded method", 1.5, "hero:Place(i, 2.5, 3)");
}

TEST_F(BindingBench, IntoLua) {
  const char* script = "function Update(self, a, b, c) end";
  lua->Run(script);
  ASSERT_FALSE(luaL_dostring(L, script));
  const Ref<LuaTable> globals = lua->Globals();
  const auto bound = [&] { globals->Invoke("Update", 1.f, 2.f, 3.f); };
  const auto call = [&](int handler) {
    lua_getglobal(L, "Update");
    lua_pushglobaltable(L);
    for (const float number : {1.f, 2.f, 3.f}) lua_pushnumber(L, number);
    lua_pcall(L, 4, 0, handler);
  };
  // The first bar is missed against a bare lua_pcall, which gives up what every call of the host
  // keeps: room on the stack checked, a message handler that keeps the traceback of an error for
  // the log and the count of script errors, and the stack put back as it was. The second figure
  // adds those by hand and meets the bar. What stays over it is the look-up of the name: a raw one,
  // with a protected one behind it, so that a failing __index of the table is an error the host
  // catches, where lua_getglobal outside a protected call would end the process.
  bench::Compare("function called by name / by hand", 1.5, bound, [&] { call(0); });
  bench::Compare("function called by name / by hand with the host's protection", 1.5, bound, [&] {
    lua_checkstack(L, 12);
    lua_pushcfunction(L, &KeepTraceback);
    const int handler = lua_gettop(L);
    call(handler);
    lua_settop(L, handler - 1);
  });
  bench::Report("function called by name: allocations",
                static_cast<double>(bench::CountAllocations(bound)), 0);
}

}  // namespace
}  // namespace ostrel::lua
