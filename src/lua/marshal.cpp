/*
 * Moves values between the host and the Lua stack, and rates how well a Lua value suits a host
 * type. PushNested, ReadNested and FitNested each recurse through containers, with a depth that
 * Descend limits; PushOther, ReadOther and FitAt enter them at depth 0. Reading picks a path by
 * the Lua type and the type asked for, and falls back on ValueAt followed by Convert. The Fit
 * functions follow the same paths without building the containers, so a change to what a Read
 * function accepts usually needs a matching one there.
 */
#include "lua/marshal.h"

#include <algorithm>
#include <cmath>

#include "base/number.h"
#include "lua/box.h"
#include "lua/views.h"
#include "lua/wrappers.h"

namespace ostrel::lua {
namespace {

/// Ends the walk through a container that holds itself.
constexpr int kMaxDepth = 64;
// Keeps a tiny table with a huge "n" from making its reader reserve and loop by that number.
constexpr lua_Integer kMaxHoles = 4096;
constexpr int kSlotsPerLevel = 6;

void PushNested(lua_State* L, const Value& value, int depth);
Value ReadNested(lua_State* L, int index, const Type& type, int depth);
Fit FitNested(lua_State* L, int index, const Type& type, int depth);

// Called before a container or object is handled, so that the pushes of one level have room.
// Depths 0 to 64 pass.
void Descend(lua_State* L, int depth) {
  if (depth > kMaxDepth) Throw(ErrorKind::InvalidData, "tables are nested too deeply");
  Reserve(L, kSlotsPerLevel);
}

void PushList(lua_State* L, const ValueList& list, int depth) {
  // The sizes are only hints to Lua; the one hash slot is for "n".
  lua_createtable(L, Truncate<int>(static_cast<double>(list.items.size())), list.canHoldNone);
  for (size_t i = 0; i < list.items.size(); ++i) {
    PushNested(L, list.items[i], depth + 1);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
  }
  // Lua's own length is unreliable once a list holds nil. With "n", a list of 5 and none becomes
  // {5, n = 2}, which ListLength reads back as 2.
  if (!list.canHoldNone) return;
  lua_pushinteger(L, static_cast<lua_Integer>(list.items.size()));
  lua_setfield(L, -2, "n");
}

void PushMap(lua_State* L, const ValueMap& map, int depth) {
  lua_newtable(L);
  for (const auto& [key, item] : map.entries) {
    PushNested(L, key, depth + 1);
    // lua_rawset would raise a Lua error for such a key, so it is caught here as a host error.
    // lua_tonumber gives 0 for what is no number, so other keys pass the NaN test.
    if (lua_isnil(L, -1) || std::isnan(lua_tonumber(L, -1))) {
      Throw(ErrorKind::InvalidData, "nil and NaN cannot be keys of a table");
    }
    PushNested(L, item, depth + 1);
    lua_rawset(L, -3);
  }
}

void PushAnchored(lua_State* L, const Object& handle, const Anchor& anchor) {
  if (handle.IsDestroyed()) return lua_pushnil(L);
  // An anchor can be pushed only in the interpreter that holds its value.
  if (anchor.state.get() != &State::Of(L)) {
    Throw(ErrorKind::InvalidOperation, "the value belongs to another Lua interpreter");
  }
  anchor.Push(L);
}

int CallHostFunction(Frame& frame) {
  // The copy holds the function during the call, whatever becomes of the closure meanwhile.
  const Value kept = TaggedAt<Box>(frame.L, lua_upvalueindex(1))->value;
  auto* function = Cast<Function>(kept.GetObject());
  frame.place = "host callback";
  const bool isAlive = function && function->IsAlive();
  // When the target is gone the call does nothing and gives nil, so a script that kept the
  // callback does not fail.
  Push(frame.L, isAlive ? function->Call(ValuesFrom(frame.L, 1), TypeOf<Value>()) : Value());
  return 1;
}

// The order matters. An object that Lua already knows is pushed as the same value again, and a
// handle goes back as the Lua value it stands for. Lists and maps are copied into a new table at
// each push and never remembered, so changes that a script makes there do not reach the host.
// Whatever remains is wrapped.
void PushObject(lua_State* L, const Value& value, int depth) {
  Descend(L, depth);
  Object& object = *value.GetObject();
  Wrappers& wrappers = *State::Of(L).wrappers;
  if (wrappers.PushKnown(L, object)) return;
  if (const Anchor* anchor = State::AnchorOf(object)) return PushAnchored(L, object, *anchor);
  if (const auto* list = Cast<ValueList>(&object)) return PushList(L, *list, depth);
  if (const auto* map = Cast<ValueMap>(&object)) return PushMap(L, *map, depth);

  wrappers.PushInstance(L, value);
  // The closure takes the box off the stack as its upvalue. Remember comes after this, so that it
  // finds the callable closure on top and not the bare box.
  if (Cast<Function>(&object)) lua_pushcclosure(L, &Native<CallHostFunction>, 1);
  wrappers.Remember(L, object);
}

void PushNested(lua_State* L, const Value& value, int depth) {
  switch (value.GetKind()) {
    case Value::Kind::None:
      return lua_pushnil(L);
    case Value::Kind::Bool:
      return lua_pushboolean(L, value.RawBool());
    case Value::Kind::Integer:
    case Value::Kind::Enum:
    case Value::Kind::Float:
    case Value::Kind::Double:
      return Push(L, value);
    case Value::Kind::Text:
      return PushText(L, value.RawText());
    case Value::Kind::Type:
      return State::Of(L).wrappers->PushClass(L, value.RawType());
    case Value::Kind::Struct:
      return State::Of(L).wrappers->PushInstance(L, value);
    case Value::Kind::Object:
      return PushObject(L, value, depth);
  }
}

/// The box behind a host callback that has been handed to Lua.
const Box* HostFunctionAt(lua_State* L, int index) {
  // Closures over this C function are made in PushObject alone, with the box as upvalue 1. The box
  // outlives the pop, since the closure still holds it.
  if (lua_tocfunction(L, index) != &Native<CallHostFunction>) return nullptr;
  Reserve(L, 1);
  lua_getupvalue(L, index, 1);
  const Box* box = TaggedAt<Box>(L, -1);
  lua_pop(L, 1);
  return box;
}

/// Calls `visit` with each key at -2 and its value at -1, until that says false.
template <class Visit>
void ForEachPair(lua_State* L, int table, Visit visit) {
  for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
    // Stopping early must remove the key as well as the value; at a normal end lua_next has
    // already taken the key. `visit` has to leave the stack as it found it.
    if (!visit()) return lua_pop(L, 2);
  }
}

lua_Integer CountPairs(lua_State* L, int table) {
  lua_Integer count = 0;
  ForEachPair(L, table, [&] { return ++count > 0; });
  return count;
}

const Type& ItemType(const Type& list) {
  return list.Element() ? *list.Element() : TypeOf<Value>();
}

// Decides which members a table may name, for reading and for rating alike.
bool IsSettable(const Property& property) {
  return property.isScripted && !property.isStatic && property.CanWrite() &&
         property.indexes.empty();
}

/// Calls `visit` for each member of the struct that the table names, with its value at -1.
/// Returns false when the table has other keys too.
template <class Visit>
bool ForEachMember(lua_State* L, int table, const Type& type, Visit visit) {
  lua_Integer named = 0;
  for (const Property* property : type.OwnProperties()) {
    if (!IsSettable(*property)) continue;
    PushText(L, property->name);
    if (lua_rawget(L, table) != LUA_TNIL) {
      ++named;
      visit(*property);
    }
    lua_pop(L, 1);
  }
  // With members x and y, {x = 1} names 1 of 1 pairs and passes, while {x = 1, z = 3} names 1 of 2
  // and fails. By then `visit` has already run for x.
  return named == CountPairs(L, table);
}

Value ReadList(lua_State* L, int table, const Type& type, int depth) {
  const std::optional<lua_Integer> length = ListLength(L, table);
  if (!length) {
    Throw(ErrorKind::InvalidCast, "expected " + type.Name() + ", got a table that is no list");
  }
  // Whether items may be none is kept with the list, so that pushing it again writes "n".
  const auto list = New<ValueList>(std::vector<Value>(), ItemType(type).IsNullable());
  list->items.reserve(*length);
  for (lua_Integer i = 1; i <= *length; ++i) {
    lua_rawgeti(L, table, i);
    list->items.push_back(ReadNested(L, -1, ItemType(type), depth + 1));
    lua_pop(L, 1);
  }
  return list;
}

Value ReadMap(lua_State* L, int table, const Type& type, int depth) {
  // From a copy, since a script's finaliser may change the table while its items are converted.
  const int first = lua_gettop(L) + 1;
  lua_newtable(L);
  lua_Integer count = 0;
  // ForEachPair puts the key and the value right above the copy, at first + 1 and first + 2. The
  // copy is flat, with keys at odd and items at even positions: {a = 1} becomes {"a", 1}.
  ForEachPair(L, table, [&] {
    for (const int part : {first + 1, first + 2}) {
      lua_pushvalue(L, part);
      lua_rawseti(L, first, ++count);
    }
    return true;
  });
  const auto map = New<ValueMap>();
  for (lua_Integer i = 1; i < count; i += 2) {
    lua_rawgeti(L, first, i);
    lua_rawgeti(L, first, i + 1);
    Value key = ReadNested(L, -2, *type.Key(), depth + 1);
    map->entries.emplace_back(std::move(key), ReadNested(L, -1, *type.Element(), depth + 1));
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  return map;
}

Value ReadStruct(lua_State* L, int table, const Type& type, int depth) {
  // Starting from the default value, members that the table leaves out keep their defaults. When a
  // foreign key turns up afterwards, the half-filled struct is dropped by the throw.
  Value made = type.DefaultValue();
  const bool isWhole = ForEachMember(L, table, type, [&](const Property& property) {
    property.SetAt(made.Address(), ReadNested(L, -1, *property.type, depth + 1));
  });
  if (!isWhole) {
    Throw(ErrorKind::InvalidCast, "expected " + type.Name() + ", got a table with other keys");
  }
  return made;
}

Value ReadTable(lua_State* L, int table, const Type& type, int depth) {
  Descend(L, depth);
  switch (type.Kind()) {
    case TypeKind::List:
    case TypeKind::Variadic:
      return ReadList(L, table, type, depth);
    case TypeKind::Map:
      return ReadMap(L, table, type, depth);
    case TypeKind::Struct:
      return ReadStruct(L, table, type, depth);
    case TypeKind::Optional:
      // Keeps the depth, since an optional adds no table of its own.
      return ReadTable(L, table, *type.Element(), depth);
    case TypeKind::Any:
      // With no particular type asked for, the table is not converted but stays in Lua behind a
      // handle.
      return ValueAt(L, table);
    default:
      // LuaTable and its bases get the handle itself; only then is an adapter considered.
      if (TypeOf<LuaTable>().DerivesFrom(type)) return ValueAt(L, table);
      if (type.CanAdapt()) return State::Of(L).AdapterAt(L, table, type);
      Throw(ErrorKind::InvalidCast, "expected " + type.Name() + ", got a table");
  }
}

Value ReadNested(lua_State* L, int index, const Type& type, int depth) {
  if (type.Kind() == TypeKind::Void) return {};
  const int given = lua_type(L, index);
  // The index is made absolute, since the readers push onto the stack and a relative one would
  // shift.
  if (given == LUA_TTABLE) return ReadTable(L, lua_absindex(L, index), type, depth);
  if (given == LUA_TSTRING && type.Kind() == TypeKind::Text) return std::string(TextAt(L, index));
  if (given == LUA_TFUNCTION && type == TypeOf<LuaFunction>()) {
    return State::Of(L).HandleAt(L, index);
  }
  return Convert(ValueAt(L, index), type);
}

Fit FitOfList(lua_State* L, int table, const Type& type, int depth) {
  const std::optional<lua_Integer> length = ListLength(L, table);
  // A list rates as its worst item and never above Good, and an empty one is Good. This relies on
  // worse fits comparing as smaller.
  Fit fit = length ? Fit::Good : Fit::No;
  for (lua_Integer i = 1; fit != Fit::No && i <= *length; ++i) {
    lua_rawgeti(L, table, i);
    fit = std::min(fit, FitNested(L, -1, ItemType(type), depth + 1));
    lua_pop(L, 1);
  }
  return fit;
}

Fit FitOfMap(lua_State* L, int table, const Type& type, int depth) {
  Fit fit = Fit::Good;
  ForEachPair(L, table, [&] {
    fit = std::min({fit, FitNested(L, -2, *type.Key(), depth + 1),
                    FitNested(L, -1, *type.Element(), depth + 1)});
    return fit != Fit::No;
  });
  return fit;
}

/// A table that names every field fits better than one that leaves some out.
Fit FitOfStruct(lua_State* L, int table, const Type& type, int depth) {
  // Counts the settable fields, and each one found takes one off. With fields x and y, {x = 1}
  // leaves 1 and is Loose, while {x = 1, y = 2} leaves 0 and is Good. Other settable properties
  // may be named but do not count.
  auto missing = std::ranges::count_if(type.OwnProperties(), [](const Property* property) {
    return property->IsField() && IsSettable(*property);
  });
  bool fits = true;
  const bool isWhole = ForEachMember(L, table, type, [&](const Property& property) {
    fits = fits && FitNested(L, -1, *property.type, depth + 1) != Fit::No;
    missing -= property.IsField();
  });
  if (!fits || !isWhole) return Fit::No;
  return missing == 0 ? Fit::Good : Fit::Loose;
}

Fit FitOfHandle(const Type& handleClass, const Type& type) {
  if (handleClass == type) return Fit::Exact;
  return handleClass.DerivesFrom(type) ? Fit::Good : Fit::No;
}

Fit FitOfTable(lua_State* L, int table, const Type& type, int depth) {
  Descend(L, depth);
  switch (type.Kind()) {
    case TypeKind::List:
    case TypeKind::Variadic:
      return FitOfList(L, table, type, depth);
    case TypeKind::Map:
      return FitOfMap(L, table, type, depth);
    case TypeKind::Struct:
      return FitOfStruct(L, table, type, depth);
    // Any and Optional need no case, since FitNested deals with both before it comes here.
    default:
      return type.CanAdapt() ? Fit::Good : FitOfHandle(TypeOf<LuaTable>(), type);
  }
}

Fit FitNested(lua_State* L, int index, const Type& type, int depth) {
  // Anything fits, but only loosely, so that an overload with a more specific type can win.
  if (type.Kind() == TypeKind::Any) return Fit::Loose;
  // A nil is not unwrapped; it is rated against the optional type itself, further down.
  if (type.Kind() == TypeKind::Optional && !lua_isnoneornil(L, index)) {
    return FitNested(L, index, *type.Element(), depth);
  }
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
      return type.Kind() == TypeKind::Text ? Fit::Exact : Fit::No;
    case LUA_TTABLE:
      return FitOfTable(L, lua_absindex(L, index), type, depth);
    case LUA_TFUNCTION:
      if (type.Kind() == TypeKind::Callback) return Fit::Good;
      return FitOfHandle(TypeOf<LuaFunction>(), type);
    case LUA_TTHREAD:
      return FitOfHandle(TypeOf<LuaCoroutine>(), type);
    case LUA_TUSERDATA:
      // Rates the value inside the box directly. Other userdata, such as views, go through ValueAt
      // below.
      if (const Box* box = TaggedAt<Box>(L, index)) return FitOf(box->value, type);
      [[fallthrough]];
    default:
      return FitOf(ValueAt(L, index), type);
  }
}

}  // namespace

void PushOther(lua_State* L, const Value& value) { PushNested(L, value, 0); }

Value ValueAt(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return Value::OfBool(lua_toboolean(L, index));
    case LUA_TNUMBER:
      // Keeps Lua's two kinds of number apart: 3 becomes an int64 and 3.0 a double.
      if (lua_isinteger(L, index)) return static_cast<int64_t>(lua_tointeger(L, index));
      return lua_tonumber(L, index);
    case LUA_TSTRING:
      return std::string(TextAt(L, index));
    case LUA_TFUNCTION:
      // A host callback comes back as the host's own function, not as a handle around its closure.
      if (const Box* box = HostFunctionAt(L, index)) return box->value;
      break;
    case LUA_TUSERDATA:
      if (const Box* box = TaggedAt<Box>(L, index)) return box->value;
      if (const View* view = TaggedAt<View>(L, index)) return view->Copy();
      break;
  }
  // Tables, Lua functions, coroutines and unknown userdata stay in Lua behind a handle.
  return State::Of(L).HandleAt(L, index);
}

std::vector<Value> ValuesFrom(lua_State* L, int first) {
  std::vector<Value> values;
  // Goes by the stack's top, so nil arguments keep their places as none.
  for (int i = first, last = lua_gettop(L); i <= last; ++i) values.push_back(ValueAt(L, i));
  return values;
}

Value ReadOther(lua_State* L, int index, const Type& type) {
  // Integers, as common, are made in their final form at once too.
  if ((type.Kind() == TypeKind::Integer || type.Kind() == TypeKind::Enum) &&
      lua_isinteger(L, index)) {
    const lua_Integer whole = lua_tointeger(L, index);
    // A number out of range is not cut to fit; it goes on to ReadNested, where Convert decides.
    if (whole >= type.Facts().minimum && whole <= type.Facts().maximum) {
      return Value::OfInteger(type, whole);
    }
  }
  return ReadNested(L, index, type, 0);
}

Fit FitAt(lua_State* L, int index, const Type& type) {
  if (type.Kind() == TypeKind::Float) {
    // An integer suits a Float only loosely, so an overload that fits it better can win.
    if (lua_isinteger(L, index)) return Fit::Loose;
    return lua_type(L, index) == LUA_TNUMBER ? Fit::Good : Fit::No;
  }
  // Overloads that differ in a number or a text are common, and a number is never a text.
  if (type.Kind() == TypeKind::Text && lua_type(L, index) == LUA_TNUMBER) return Fit::No;
  return FitNested(L, index, type, 0);
}

std::optional<lua_Integer> ListLength(lua_State* L, int index) {
  const int table = lua_absindex(L, index);
  Reserve(L, kSlotsPerLevel);
  lua_pushliteral(L, "n");
  // A raw read, so no metamethod runs while the length is sought.
  lua_rawget(L, table);
  const bool isCounted = lua_isinteger(L, -1);
  const auto length =
      isCounted ? lua_tointeger(L, -1) : static_cast<lua_Integer>(lua_rawlen(L, table));
  lua_pop(L, 1);

  if (length < 0) return std::nullopt;
  // {} is an empty list, but {x = 1} has length 0 and a pair, so it is none. Other keys beside
  // items are not noticed here: {1, 2, x = 3} gives 2.
  if (length == 0 && !isCounted && CountPairs(L, table) > 0) return std::nullopt;
  // {n = 5000} has one pair, and 5000 - 4096 = 904 is more than that, so it is refused. Up to 4096
  // no pairs need counting.
  if (length > kMaxHoles && length - kMaxHoles > CountPairs(L, table)) return std::nullopt;
  return length;
}

void CopyIfView(lua_State* L, int index) {
  const View* view = TaggedAt<View>(L, index);
  if (!view) return;
  // Made absolute before the push, which would shift a relative index.
  const int place = lua_absindex(L, index);
  Reserve(L, 1);
  Push(L, view->Copy());
  lua_replace(L, place);
}

}  // namespace ostrel::lua
