#pragma once

#include <algorithm>
#include <climits>

#include "lua/state.h"

// Values to and from the Lua stack. Tables are read raw, so none of this calls a script, and a
// failure is an exception.
namespace ostrel::lua {

/// Needs one free slot.
void PushOther(lua_State* L, const Value& value);
/// Needs one free slot. Numbers, the commonest values, are pushed at once.
inline void Push(lua_State* L, const Value& value) {
  switch (value.GetKind()) {
    case Value::Kind::Float:
    case Value::Kind::Double:
      return lua_pushnumber(L, value.RawReal());
    case Value::Kind::Integer:
    case Value::Kind::Enum:
      return lua_pushinteger(L, value.RawInteger());
    default:
      return PushOther(L, value);
  }
}
/// Makes room itself for more values than an Entry has to spare.
inline void PushAll(lua_State* L, Args values) {
  if (values.size() > Entry::kSpareArguments)
    Reserve(L, static_cast<int>(std::min<size_t>(values.size(), INT_MAX)));
  for (const Value& value : values) Push(L, value);
}

/// The value as it is; see handles.h.
Value ValueAt(lua_State* L, int index);
/// Those from that index to the top.
std::vector<Value> ValuesFrom(lua_State* L, int first);

/// As Convert(ValueAt(...), type), without a handle to a table that is only copied.
Value ReadOther(lua_State* L, int index, const Type& type);
/// As ReadOther. Reals, the commonest arguments, are made in their final form at once.
inline Value Read(lua_State* L, int index, const Type& type) {
  if (type.Kind() == TypeKind::Float && lua_type(L, index) == LUA_TNUMBER) {
    return Value::OfReal(type, static_cast<float>(lua_tonumber(L, index)));
  }
  return ReadOther(L, index, type);
}
/// As FitOf(ValueAt(...), type), without allocating.
Fit FitAt(lua_State* L, int index, const Type& type);

/// The `n` of the table or else its length. Nothing when the table is no list: it has named keys
/// and no items, or claims far more items than it has.
std::optional<lua_Integer> ListLength(lua_State* L, int index);

/// Puts a table with its items in the place of a live view, and leaves any other value alone.
void CopyIfView(lua_State* L, int index);

}  // namespace ostrel::lua
