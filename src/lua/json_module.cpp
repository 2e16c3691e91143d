/*
 * Converts Lua values to JSON text and back, with a Json tree in between. Encoding recurses from
 * ToJson over the value on top of the stack, and decoding parses the text and pushes the tree
 * through PushJson. Lua has one table type for arrays and objects, so decoding marks empty arrays
 * and arrays with nulls by a shared metatable, which encoding looks for. Thus [] and [null]
 * survive a round trip, while an unmarked empty table becomes an object.
 */
#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "lua/marshal.h"
#include "lua/modules.h"

namespace ostrel::lua {
namespace {

// The outermost value has depth 0, so 129 tables may be nested. The limit also ends the walk
// through a table that contains itself.
constexpr int kMaxDepth = 128;
constexpr int kSlotsPerLevel = 6;

// Both functions share a metatable that marks the arrays which their keys would not give away.
constexpr int kArrayMark = lua_upvalueindex(1);

Json ToJson(lua_State* L, int depth);

// The mark is an upvalue of the running C function, so this works only beneath Encode or Decode.
bool IsMarkedArray(lua_State* L, int table) {
  if (!lua_getmetatable(L, table)) return false;
  const bool isMarked = lua_rawequal(L, -1, kArrayMark);
  lua_pop(L, 1);
  return isMarked;
}

/// The length of a table whose keys are positions in a list, and `n`; nothing for an object.
std::optional<lua_Integer> ArrayLength(lua_State* L, int table) {
  const std::optional<lua_Integer> length = ListLength(L, table);
  if (!length) return std::nullopt;
  bool hasItems = false;
  for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
    const lua_Integer position = lua_isinteger(L, -2) ? lua_tointeger(L, -2) : 0;
    const bool isItem = position >= 1 && position <= *length;
    const bool isCount =
        lua_type(L, -2) == LUA_TSTRING && TextAt(L, -2) == "n" && lua_isinteger(L, -1);
    // One other key makes the whole table an object: {10, 20, x = 1} gets the keys "1", "2" and
    // "x".
    if (!isItem && !isCount) {
      lua_pop(L, 2);
      return std::nullopt;
    }
    hasItems = hasItems || isItem;
  }
  // Without items only the mark makes an array, so a plain {n = 3} is an object with the member
  // "n". {1, 2, n = 3} is an array that ends in null.
  return hasItems || IsMarkedArray(L, table) ? length : std::nullopt;
}

Json ArrayToJson(lua_State* L, int table, lua_Integer length, int depth) {
  std::vector<Json> items;
  for (lua_Integer i = 1; i <= length; ++i) {
    lua_rawgeti(L, table, i);
    items.push_back(ToJson(L, depth + 1));
    lua_pop(L, 1);
  }
  return Json::Array(std::move(items));
}

Json ObjectToJson(lua_State* L, int table, int depth) {
  std::vector<Json::Member> members;
  for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
    // True for numbers too, which become text keys. The key is read through ValueAt, since
    // lua_tolstring would turn a number into a string in its slot and confuse lua_next.
    if (!lua_isstring(L, -2)) {
      Throw(ErrorKind::InvalidCast, fmt::format("a {} cannot be a key", luaL_typename(L, -2)));
    }
    members.push_back({ValueAt(L, -2).ToText(), ToJson(L, depth + 1)});
  }
  // The order of a table differs from run to run.
  std::ranges::sort(members, {}, &Json::Member::key);
  return Json::FromMembers(std::move(members));
}

/// The value on top of the stack.
Json ToJson(lua_State* L, int depth) {
  // A view is a userdata, which has no JSON form, so its copy takes its slot first.
  CopyIfView(L, -1);
  switch (lua_type(L, -1)) {
    case LUA_TNIL:
      return nullptr;
    case LUA_TBOOLEAN:
      return lua_toboolean(L, -1) != 0;
    case LUA_TSTRING:
      return TextAt(L, -1);
    case LUA_TNUMBER:
      if (lua_isinteger(L, -1)) return lua_tointeger(L, -1);
      if (!std::isfinite(lua_tonumber(L, -1)))
        Throw(ErrorKind::InvalidData, "a number is not finite");
      return lua_tonumber(L, -1);
    case LUA_TTABLE: {
      if (depth > kMaxDepth) Throw(ErrorKind::InvalidData, "tables are nested too deeply");
      Reserve(L, kSlotsPerLevel);
      const int table = lua_gettop(L);
      const std::optional<lua_Integer> length = ArrayLength(L, table);
      return length ? ArrayToJson(L, table, *length, depth) : ObjectToJson(L, table, depth);
    }
    default:
      Throw(ErrorKind::InvalidCast, fmt::format("a {} has no JSON form", luaL_typename(L, -1)));
  }
}

void PushJson(lua_State* L, const Json& json);

void PushArray(lua_State* L, std::span<const Json> items) {
  lua_createtable(L, static_cast<int>(items.size()), 0);
  lua_Integer count = 0;
  for (const Json& item : items) {
    PushJson(L, item);
    lua_rawseti(L, -2, ++count);
  }
  // A null leaves a hole that Lua's length may not count, so "n" keeps the length: [1, null]
  // becomes {1, n = 2}.
  const bool hasHoles = std::ranges::any_of(items, &Json::IsNull);
  if (hasHoles) {
    lua_pushinteger(L, count);
    lua_setfield(L, -2, "n");
  }
  if (hasHoles || items.empty()) {
    lua_pushvalue(L, kArrayMark);
    lua_setmetatable(L, -2);
  }
}

void PushObject(lua_State* L, std::span<const Json::Member> members) {
  lua_createtable(L, 0, static_cast<int>(members.size()));
  for (const auto& [key, value] : members) {
    PushText(L, key);
    PushJson(L, value);
    // A null member assigns nil, so its key is absent from the table.
    lua_rawset(L, -3);
  }
}

void PushJson(lua_State* L, const Json& json) {
  Reserve(L, kSlotsPerLevel);
  switch (json.GetKind()) {
    case Json::Kind::Null:
      return lua_pushnil(L);
    case Json::Kind::Bool:
      return lua_pushboolean(L, json.AsBool());
    case Json::Kind::Integer:
      return lua_pushinteger(L, json.AsInteger());
    case Json::Kind::Real:
      return lua_pushnumber(L, json.AsReal());
    case Json::Kind::Text:
      return PushText(L, json.AsText());
    case Json::Kind::Array:
      return PushArray(L, json.Items());
    case Json::Kind::Object:
      return PushObject(L, json.Members());
  }
}

int Encode(Frame& frame) {
  frame.place = "json.encode";
  // Drops extra arguments and turns a missing one into nil, so that the value is on top for
  // ToJson.
  lua_settop(frame.L, 1);
  PushText(frame.L, ToJson(frame.L, 0).Dump());
  return 1;
}

int Decode(Frame& frame) {
  frame.place = "json.decode";
  // Checks the exact type, so a number is refused and not taken as its text.
  luaL_checktype(frame.L, 1, LUA_TSTRING);
  PushJson(frame.L, Json::Parse(TextAt(frame.L, 1)));
  return 1;
}

}  // namespace

int OpenJson(lua_State* L) {
  const luaL_Reg functions[] = {{"encode", &Native<Encode>}, {"decode", &Native<Decode>}, {}};
  lua_newtable(L);
  // The second table is the mark. luaL_setfuncs pops it and gives it to both functions as upvalue
  // 1, which leaves the module on top.
  lua_newtable(L);
  luaL_setfuncs(L, functions, 1);
  return 1;
}

}  // namespace ostrel::lua
