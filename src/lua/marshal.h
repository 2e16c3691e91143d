#pragma once

#include "lua/state.h"

// Values to and from the Lua stack. Tables are read raw, so none of this calls a script, and a
// failure is an exception.
namespace ostrel::lua {

/// Needs one free slot.
void Push(lua_State* L, const Value& value);
/// Makes room itself for more values than an Entry has to spare.
void PushAll(lua_State* L, Args values);

/// The value as it is; see handles.h.
Value ValueAt(lua_State* L, int index);
/// Those from that index to the top.
std::vector<Value> ValuesFrom(lua_State* L, int first);

/// As Convert(ValueAt(...), type), without a handle to a table that is only copied.
Value Read(lua_State* L, int index, const Type& type);
/// As FitOf(ValueAt(...), type), without allocating.
Fit FitAt(lua_State* L, int index, const Type& type);

/// The `n` of the table or else its length. Nothing when the table is no list: it has named keys
/// and no items, or claims far more items than it has.
std::optional<lua_Integer> ListLength(lua_State* L, int index);

/// Puts a table with its items in the place of a live view, and leaves any other value alone.
void CopyIfView(lua_State* L, int index);

}  // namespace ostrel::lua
