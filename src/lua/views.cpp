/*
 * Lets a script work on a container field of a host object in place, with table syntax for lists
 * and maps and with methods for handler lists. PushView makes a userdata that names the field and
 * its owner, and gives it the metatable for its kind. The functions in that metatable that reach
 * the container go through Viewed, which checks the kind and finds the variable again, so a
 * container's address is not kept from one operation to the next. Positions count from 1 in Lua
 * and from 0 in the container.
 */
#include "lua/views.h"

#include "lua/marshal.h"

namespace ostrel::lua {
namespace {

/// The field behind the view at that stack index, for the length of one operation.
class Viewed {
 public:
  Viewed(Frame& frame, TypeKind kind, int index = 1)
      : view_(ViewAt(frame, kind, index)), receiver_(*view_.field, view_.owner) {}

  const Type& FieldType() const { return *view_.field->type; }
  const ContainerOps& Ops() const { return *view_.field->slot->container; }
  // The address is worked out at each call and not stored, since the container may have been moved
  // or replaced between two uses.
  void* Variable() const { return view_.field->Address(receiver_.Self()); }
  lua_Integer Size() const { return static_cast<lua_Integer>(Ops().size(Variable())); }
  HandlerListBase& Handlers() const { return *static_cast<HandlerListBase*>(Variable()); }

  // Every change to a list or a map asks for its address here, so a read-only field is refused
  // before its container is touched.
  void* WritableVariable() const {
    if (!view_.field->CanWrite()) Throw(ErrorKind::InvalidOperation, "cannot be written");
    return Variable();
  }

 private:
  static const View& ViewAt(Frame& frame, TypeKind kind, int index) {
    const View* view = TaggedAt<View>(frame.L, index);
    if (!view || view->field->type->Kind() != kind) {
      Throw(ErrorKind::InvalidCast, "the receiver is no such list (methods are called with ':')");
    }
    // Set before the Receiver is built, so that an error from there on names the field.
    frame.place = view->place;
    return *view;
  }

  // Declared before receiver_, whose initialiser reads it. It refers into the userdata, which must
  // therefore stay on the stack or in an upvalue for as long as this object lives.
  const View& view_;
  const Receiver receiver_;
};

// PushView makes a new userdata each time, so two reads of one field would differ by identity.
// They count as equal when field and owner match; an operand that is no view makes the result
// false.
int AreSame(lua_State* L) {
  const View* a = TaggedAt<View>(L, 1);
  const View* b = TaggedAt<View>(L, 2);
  lua_pushboolean(L, a && b && a->field == b->field && a->owner == b->owner);
  return 1;
}

template <TypeKind kind>
int Length(Frame& frame) {
  lua_pushinteger(frame.L, Viewed(frame, kind).Size());
  return 1;
}

int GetListItem(Frame& frame) {
  lua_State* L = frame.L;
  const Viewed list(frame, TypeKind::List);
  if (lua_type(L, 2) == LUA_TSTRING && TextAt(L, 2) == "n") return Length<TypeKind::List>(frame);
  const int64_t position = lua_type(L, 2) == LUA_TNUMBER ? lua_tointeger(L, 2) : 0;
  // Position 3 asks for index 2. A key that is no whole number, such as 2.5 or the string "2", has
  // become 0 by now and gives an empty Value instead of an error.
  Push(L, position >= 1 ? list.Ops().get(list.Variable(), position - 1) : Value());
  return 1;
}

int SetListItem(Frame& frame) {
  lua_State* L = frame.L;
  const Viewed list(frame, TypeKind::List);
  const auto position = Read(L, 2, TypeOf<int64_t>()).As<int64_t>();
  // One past the end is allowed, as in a table: with 3 items, positions 1 to 4 pass, and 4 hands
  // index 3 to set.
  if (position < 1 || position > list.Size() + 1) {
    Throw(ErrorKind::IndexOutOfRange,
          fmt::format("index {} is outside 1 to {}", position, list.Size() + 1));
  }
  // As with a table, nil at the end shortens it; table.remove relies on that.
  if (lua_isnil(L, 3) && position >= list.Size()) {
    if (position == list.Size()) list.Ops().remove(list.WritableVariable(), position - 1);
    return 0;
  }
  // Converted before the list is touched, so a value that Read refuses leaves the list as it was.
  const Value item = Read(L, 3, *list.FieldType().Element());
  list.Ops().set(list.WritableVariable(), position - 1, item);
  return 0;
}

int NextListItem(Frame& frame) {
  const Viewed list(frame, TypeKind::List);
  // The control variable is the position last given. ListPairs supplies no start value, so the
  // first call sees nil, which lua_tointeger turns into 0. With 2 items the calls see nil, 1 and
  // 2, and the last one returns nothing, which ends the loop. The size is read at each step, so
  // items appended during the loop are visited too.
  const int64_t done = lua_tointeger(frame.L, 2);
  if (done < 0 || done >= list.Size()) return 0;
  lua_pushinteger(frame.L, done + 1);
  Push(frame.L, list.Ops().get(list.Variable(), done));
  return 2;
}

int ListPairs(lua_State* L) {
  lua_settop(L, 1);
  lua_pushcfunction(L, &Native<NextListItem>);
  lua_insert(L, 1);
  return 2;
}

// A nil key or one of the wrong type gives an empty Value, as looking up a strange key in a table
// does. FitAt has to come first, because Read would treat such a key as an error.
Value MapItem(lua_State* L, const Viewed& map, int keyIndex) {
  const Type& keyType = *map.FieldType().Key();
  if (lua_isnil(L, keyIndex) || FitAt(L, keyIndex, keyType) == Fit::No) return {};
  const Value key = Read(L, keyIndex, keyType);
  return map.Ops().get(map.Variable(), key);
}

int GetMapItem(Frame& frame) {
  Push(frame.L, MapItem(frame.L, Viewed(frame, TypeKind::Map), 2));
  return 1;
}

// Stricter than reading: a nil key is refused, and a key of the wrong type goes to Read instead of
// being ignored. A nil value removes the key.
int SetMapItem(Frame& frame) {
  lua_State* L = frame.L;
  const Viewed map(frame, TypeKind::Map);
  if (lua_isnil(L, 2)) Throw(ErrorKind::Argument, "the key is nil");
  const Value key = Read(L, 2, *map.FieldType().Key());
  if (lua_isnil(L, 3)) {
    map.Ops().remove(map.WritableVariable(), key);
  } else {
    const Value item = Read(L, 3, *map.FieldType().Element());
    map.Ops().set(map.WritableVariable(), key, item);
  }
  return 0;
}

/// Goes through the keys that the map had at the start, and skips those that have gone since.
int NextMapItem(Frame& frame) {
  // The closure carries the view, the list of keys and the position last given. What the loop
  // passes in is ignored, since its control variable is a key and does not tell the position.
  constexpr int kView = lua_upvalueindex(1), kKeys = lua_upvalueindex(2);
  constexpr int kDone = lua_upvalueindex(3);
  lua_State* L = frame.L;
  const Viewed map(frame, TypeKind::Map, kView);
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, kKeys));
  for (lua_Integer position = lua_tointeger(L, kDone) + 1; position <= count; ++position) {
    // Drops the loop's arguments or the key just skipped, so that the key lands at index 1, where
    // MapItem reads it and from where it is returned. The view survives this as an upvalue.
    lua_settop(L, 0);
    lua_rawgeti(L, kKeys, position);
    const Value item = MapItem(L, map, 1);
    if (item.IsNone()) continue;
    // Stored before returning, so that the next call goes on from here. With keys a, b, c and b
    // removed after the first step, the second call starts at 2, finds nothing, gives c and stores
    // 3.
    lua_pushinteger(L, position);
    lua_replace(L, kDone);
    Push(L, item);
    return 2;
  }
  return 0;
}

int MapPairs(Frame& frame) {
  lua_State* L = frame.L;
  const Viewed map(frame, TypeKind::Map);
  lua_settop(L, 1);
  // The view at index 1, these keys and the 0 must be pushed in this order, as they become
  // upvalues 1 to 3 of NextMapItem. Taking the keys now lets the loop body change the map.
  Push(L, New<ValueList>(map.Ops().keys(map.Variable()), false));
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &Native<NextMapItem>, 3);
  return 1;
}

// Reads the argument as the list's own element type, so Add and Remove unbox their callback in the
// same way.
CallbackBase HandlerArgument(lua_State* L, const Viewed& list) {
  const Type& type = *list.FieldType().Element();
  return detail::UnboxCallback(Read(L, 2, type), type);
}

int AddHandler(Frame& frame) {
  const Viewed list(frame, TypeKind::Handlers);
  const CallbackBase handler = HandlerArgument(frame.L, list);
  list.Handlers().AddUnchecked(handler);
  return 0;
}

int RemoveHandler(Frame& frame) {
  const Viewed list(frame, TypeKind::Handlers);
  const CallbackBase handler = HandlerArgument(frame.L, list);
  lua_pushboolean(frame.L, list.Handlers().Remove(handler));
  return 1;
}

int ClearHandlers(Frame& frame) {
  Viewed(frame, TypeKind::Handlers).Handlers().Clear();
  return 0;
}

int CountHandlers(Frame& frame) {
  const size_t count = Viewed(frame, TypeKind::Handlers).Handlers().Count();
  lua_pushinteger(frame.L, static_cast<lua_Integer>(count));
  return 1;
}

// Reads all arguments before the first handler runs, so a bad one stops the call with no handler
// run. Arguments beyond those in the signature are ignored.
int InvokeHandlers(Frame& frame) {
  const Viewed list(frame, TypeKind::Handlers);
  const CallbackOps& ops = *list.FieldType().Element()->Facts().callbackOps;
  std::vector<Value> arguments;
  for (const Parameter& parameter : ops.signature.parameters) {
    // The view is at index 1, so argument 1 is at index 2. The count is kept in the frame, for an
    // error message to tell which argument was being read.
    arguments.push_back(Read(frame.L, ++frame.argument + 1, *parameter.type));
  }
  // From here on an error comes from a handler and must not be blamed on an argument.
  frame.argument = 0;
  for (const CallbackBase& handler : list.Handlers().Handlers())
    ops.call(handler, arguments.data());
  return 0;
}

constexpr luaL_Reg kListFunctions[] = {{"__index", &Native<GetListItem>},
                                       {"__newindex", &Native<SetListItem>},
                                       {"__len", &Native<Length<TypeKind::List>>},
                                       {"__pairs", &ListPairs},
                                       {"__eq", &AreSame},
                                       {}};

constexpr luaL_Reg kMapFunctions[] = {{"__index", &Native<GetMapItem>},
                                      {"__newindex", &Native<SetMapItem>},
                                      {"__len", &Native<Length<TypeKind::Map>>},
                                      {"__pairs", &Native<MapPairs>},
                                      {"__eq", &AreSame},
                                      {}};

// There is no __index here: PushMetatable sets it to a table of kHandlerMethods.
constexpr luaL_Reg kHandlerFunctions[] = {
    {"__len", &Native<CountHandlers>}, {"__eq", &AreSame}, {}};

constexpr luaL_Reg kHandlerMethods[] = {{"Add", &Native<AddHandler>},
                                        {"Remove", &Native<RemoveHandler>},
                                        {"Clear", &Native<ClearHandlers>},
                                        {"Invoke", &Native<InvokeHandlers>},
                                        {}};

// Leaves the metatable on the stack. It is built once per Lua state and kept in the registry under
// the address of the function array, so each kind of view needs an array of its own.
void PushMetatable(lua_State* L, const char* name, const luaL_Reg* functions,
                   const luaL_Reg* methods = nullptr) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, functions) != LUA_TNIL) return;
  lua_pop(L, 1);
  PushSealedMetatable(L, name);
  luaL_setfuncs(L, functions, 0);
  if (methods) {
    lua_newtable(L);
    luaL_setfuncs(L, methods, 0);
    lua_setfield(L, -2, "__index");
  }
  // lua_rawsetp pops what it stores, so a second reference is pushed for the caller.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, functions);
}

}  // namespace

Value View::Copy() const {
  void* self = Receiver(*field, owner).Self();
  if (field->type->Kind() != TypeKind::Handlers) return field->GetAt(self);
  // As its functions, which is what assigning one handler list to another copies.
  std::vector<Value> handlers;
  for (const CallbackBase& handler :
       static_cast<HandlerListBase*>(field->Address(self))->Handlers()) {
    // Empty callbacks are left out, so the result may be shorter than the handler list.
    if (handler) handlers.push_back(detail::BoxCallback(handler, *field->type->Element()));
  }
  return New<ValueList>(std::move(handlers), false);
}

// Only a field has a variable that can be found again; what a getter returns has none. IsField is
// also tested first because slot is read after it.
bool NeedsView(const Property& property) {
  return property.IsField() &&
         (property.slot->container || property.type->Kind() == TypeKind::Handlers);
}

// `owner` must be a positive index, since it is used again after the userdata has been pushed.
void PushView(lua_State* L, int owner, const Property& field, std::string_view place) {
  Box* box = field.isStatic ? nullptr : TaggedAt<Box>(L, owner);
  ::new (lua_newuserdatauv(L, sizeof(View), 1)) View{.field = &field, .owner = box, .place = place};
  // The View holds a bare pointer to the box, so the receiver becomes its user value, which keeps
  // Lua from collecting the box before the view.
  lua_pushvalue(L, owner);
  lua_setiuservalue(L, -2, 1);
  if (field.type->Kind() == TypeKind::List) {
    PushMetatable(L, "List", kListFunctions);
  } else if (field.type->Kind() == TypeKind::Map) {
    PushMetatable(L, "Map", kMapFunctions);
  } else {
    PushMetatable(L, "HandlerList", kHandlerFunctions, kHandlerMethods);
  }
  lua_setmetatable(L, -2);
}

}  // namespace ostrel::lua
