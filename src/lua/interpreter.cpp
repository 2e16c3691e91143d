/*
 * Sets up a Lua interpreter for the host and offers it through handles. Construction opens the
 * state, registers the native modules, runs a Lua prelude that narrows the package and debug
 * libraries, and then installs the type wrappers. Work on the stack goes through an Entry on the
 * shared state, and what a method leaves on top becomes a handle. Script modules reach Lua through
 * the loaders, which SearchLoaders asks when require finds nothing built in.
 */
#include "lua/interpreter.h"

#include <algorithm>

#include "base/text.h"
#include "lua/marshal.h"
#include "lua/modules.h"
#include "lua/state.h"
#include "lua/wrappers.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace ostrel::lua {
namespace {

// Runs once, with the native searcher and the folder of the socket scripts as its arguments. Only
// the preload searcher is kept from Lua's own, in first place, so a built-in module wins over a
// loader's module of the same name. Dots in a name become folders: "socket.http" loads
// socket/http.lua beneath that folder. The locals keep the functions that the closures need, even
// if a script later replaces the globals. For a C function the wrapped upvalue accessors return
// nothing.
constexpr std::string_view kPrelude = R"lua(
local searchLoaders, socketScripts = ...

-- Modules are built in or come from the loaders, never from the working directory.
package.path, package.cpath = "", ""
package.searchers = {package.searchers[1], searchLoaders}
local loadfile, assert = loadfile, assert
for name in ("ltn12 mime socket socket.ftp socket.headers socket.http socket.smtp socket.tp "
             .. "socket.url"):gmatch("%S+") do
  local file = socketScripts .. "/" .. name:gsub("%.", "/") .. ".lua"
  package.preload[name] = function(...) return assert(loadfile(file, "t"))(...) end
end

-- What native code keeps for itself stays out of reach, since it trusts what it finds there.
local type, getinfo, setmetatable = type, debug.getinfo, debug.setmetatable
debug.getregistry, debug.setlocal, debug.setuservalue = nil, nil, nil
debug.getmetatable = getmetatable
function debug.setmetatable(value, metatable)
  assert(type(value) ~= "userdata", "cannot change the metatable of a userdata")
  return setmetatable(value, metatable)
end
for _, name in ipairs {"getupvalue", "setupvalue"} do
  local access = debug[name]
  debug[name] = function(f, ...)
    if type(f) ~= "function" or getinfo(f, "S").what ~= "C" then return access(f, ...) end
  end
end
)lua";

/// Pushes the chunk as a function.
void Compile(lua_State* L, std::string_view source, std::string_view name) {
  // "@" makes Lua show it as a file name.
  const bool isMarked = name.starts_with('@') || name.starts_with('=');
  // "chunk" becomes "@chunk", while "=prelude" stays as it is.
  const std::string shown = fmt::format("{}{}", isMarked ? "" : "@", name);
  source = WithoutBom(source);
  // Mode "t" accepts source text only, so a precompiled chunk fails here like a syntax error.
  if (luaL_loadbufferx(L, source.data(), source.size(), shown.c_str(), "t") != LUA_OK) {
    throw LuaError(std::string(TextAt(L, -1)), "");
  }
}

// Called by require with the module's name. It returns the compiled chunk and its shown name,
// which require passes on to the chunk, or else one text that require adds to its error.
int SearchLoaders(Frame& frame) {
  lua_State* L = frame.L;
  frame.place = "require";
  const auto module = ValueAt(L, 1).As<std::string>();
  std::vector<std::string> looked;
  // Walks a copy, since a loader may call AddLoader and so move the list under the loop.
  for (const Interpreter::Loader& loader : std::vector(frame.state.loaders)) {
    std::string name = module;
    if (const OptionalText source = loader(name)) {
      Compile(L, *source, name);
      PushText(L, name);
      return 2;
    }
    // Each loader starts from the name as asked for. If one turns "ui.menu" into "ui/menu.lua" and
    // gives nothing, the error says "no file 'ui/menu.lua'"; an unchanged name adds no line.
    if (name != module) looked.push_back(fmt::format("no file '{}'", name));
  }
  // Lua puts each searcher's words on a line of their own.
  PushText(L, looked.empty() ? fmt::format("no loader has '{}'", module) : Join(looked, "\n\t"));
  return 1;
}

void OpenLibraries(const Entry& entry) {
  lua_State* L = entry.L;
  luaL_openlibs(L);
  const luaL_Reg modules[] = {{"json", &OpenJson},
                              {"pb", &OpenPb},
                              {"socket.core", &luaopen_socket_core},
                              {"mime.core", &luaopen_mime_core},
                              {}};
  // The prelude's first searcher reads this same table, so each of these modules is opened only
  // when it is first required.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  luaL_setfuncs(L, modules, 0);

  // Must follow luaL_openlibs, since the prelude edits the package and debug tables made there.
  Compile(L, kPrelude, "=prelude");
  lua_pushcfunction(L, &Native<SearchLoaders>);
  lua_pushliteral(L, LUA_SOCKET_SCRIPTS);
  entry.Call(2, 0);
}

template <class Handle>
Ref<Handle> HandleOnTop(const Entry& entry) {
  return Cast<Handle>(entry.state.HandleAt(entry.L, -1));
}

}  // namespace

Interpreter::Interpreter() : state_(State::Open()) {
  const Entry entry(*state_);
  OpenLibraries(entry);
  state_->wrappers->Install(entry.L);
}

// The state has shared owners, so it is disposed here and not left to the last of them. After an
// earlier Dispose this is a second call, which State::Dispose has to accept.
Interpreter::~Interpreter() { state_->Dispose(); }

void Interpreter::Describe(TypeBuilder<Interpreter>& type) { type.Hidden(); }

void Interpreter::AddLoader(Loader loader) {
  Entry(*state_).state.loaders.push_back(std::move(loader));
}

Ref<LuaTable> Interpreter::Globals() {
  const Entry entry(*state_);
  lua_pushglobaltable(entry.L);
  return HandleOnTop<LuaTable>(entry);
}

Ref<LuaTable> Interpreter::NewTable() {
  const Entry entry(*state_);
  lua_newtable(entry.L);
  return HandleOnTop<LuaTable>(entry);
}

Ref<LuaFunction> Interpreter::Load(std::string_view source, std::string_view chunkName,
                                   const Ref<LuaTable>& environment) {
  const Entry entry(*state_);
  try {
    Compile(entry.L, source, chunkName);
  } catch (const LuaError& error) {
    entry.Raise(error);
  }
  // Upvalue 1 of a freshly loaded chunk is _ENV, so the given table replaces the globals for this
  // chunk and the functions defined in it, and for no other.
  if (!environment.IsEmpty()) {
    Push(entry.L, environment);
    lua_setupvalue(entry.L, -2, 1);
  }
  return HandleOnTop<LuaFunction>(entry);
}

std::vector<Value> Interpreter::Run(std::string_view source, std::string_view chunkName,
                                    const Ref<LuaTable>& environment) {
  return Load(source, chunkName, environment)->CallForAll({});
}

bool Interpreter::PrepareType(std::string_view fullName) {
  const Entry entry(*state_);
  const Type* type = FindType(fullName);
  // A registered type that is not open to scripts gives false as well.
  if (!type || !type->IsScripted()) return false;
  entry.state.wrappers->Prepare(entry.L, *type);
  return true;
}

void Interpreter::pb_loadBytes(std::string_view descriptorSet) {
  LoadSchemas(Entry(*state_).state, descriptorSet);
}

void Interpreter::ReleaseDropped() {
  if (!IsDestroyed()) state_->ReleaseDropped(Entry(*state_).L);
}

void Interpreter::CollectGarbage() {
  // Comes first, so that values whose handles were dropped can go in this same collection.
  ReleaseDropped();
  if (!IsDestroyed()) lua_gc(Entry(*state_).L, LUA_GCCOLLECT);
}

size_t Interpreter::MemoryInUse() const {
  if (IsDestroyed()) return 0;
  const Entry entry(*state_);
  // Inside a finaliser Lua answers -1.
  const int64_t kilobytes = lua_gc(entry.L, LUA_GCCOUNT);
  // Lua gives whole kilobytes and the remaining bytes apart: 300 and 12 make 307212. Two answers
  // of -1 would make -1025, which becomes 0.
  return std::max<int64_t>(0, kilobytes * 1024 + lua_gc(entry.L, LUA_GCCOUNTB));
}

bool Interpreter::IsRunning() const { return state_->IsRunning(); }

void Interpreter::Dispose() {
  // Marked first, so the methods that test IsDestroyed keep off the state even while its closing
  // waits for a running call.
  MarkDestroyed();
  state_->Dispose();
}

}  // namespace ostrel::lua
