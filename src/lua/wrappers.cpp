/*
 * Presents host types to scripts: for each type a metatable for its instances and a class value
 * for its static members, constructors and nested types. Wrappers keeps one Wrapper per type,
 * which gathers the members, inherited ones included, into two Sides and turns each into Lua
 * tables when it is first pushed. An access looks in the member table first: a function or
 * constant is returned as it is, light userdata leads to a property, and a missing key goes to a
 * fallback. Types are found by name from the global Host and kept where they were asked for. Lua
 * holds bare pointers to the Sides, Named entries and Overloads, so a Wrapper must outlive the
 * last script that may use it.
 */
#include "lua/wrappers.h"

#include <functional>

#include "base/ordered_map.h"
#include "lua/box.h"
#include "lua/marshal.h"
#include "lua/overloads.h"
#include "lua/views.h"
#include "reflect/registry.h"

namespace ostrel::lua {
namespace {

// Stack room that Wrappers::Of reserves before anything is built. The Lua API does not grow the
// stack on a push, so a build that goes deeper needs a larger number.
constexpr int kBuildingSlots = 12;
// A scripted property of this name with exactly one index is what `object[key]` reaches.
constexpr std::string_view kIndexer = "Item";

/// What one name stands for: a property or else methods.
struct Named {
  explicit Named(const std::string& place) : place(place), overloads(place) {}

  // Frames and views refer to this text without copying it, so it must stay unchanged while the
  // wrapper exists.
  std::string place;
  const Property* property = nullptr;
  bool needsView = false;
  Overloads overloads;
};

/// The members of a type's instances, or those of its class value, with all that is inherited.
struct Side {
  const Type& type;
  OrderedMap<std::string, Named> members = {};
  const Named* indexer = nullptr;

  // The place is built from the wrapped type and not from the one that declares the member:
  // Health, declared in Unit and reached through Tank, is reported as "Tank.Health".
  Named& Member(const std::string& name) {
    if (!members.Find(name)) members.Set(name, Named(type.FullName() + "." + name));
    return *members.Find(name);
  }

  // Derived classes come first, and the first to use a name decides what kind of member it is.
  void Add(const Property& property) {
    // Hidden properties are entered too. They take the name, so a property of the same name
    // further up does not show through, and PushMemberTable then leaves them out.
    if (members.Find(property.name)) return;
    Named& named = Member(property.name);
    named.property = &property;
    named.needsView = NeedsView(property);
    if (property.isScripted && property.name == kIndexer && property.indexes.size() == 1) {
      indexer = &named;
    }
  }

  void Add(const Method& method) {
    // Overloads of one name collect over the whole chain. Where a property has the name already
    // they are still added, but PushMemberTable looks at the property first.
    if (method.isScripted) Member(method.name).overloads.Add(method);
  }
};

// The __index and __newindex of a side have its member table and the side itself as upvalues. The
// table holds functions, enumerators and nested types as they are, and a property as its Named.
constexpr int kMemberTable = lua_upvalueindex(1);

// Valid only in the closures made by MakeMetatable, which have the side as their second upvalue.
const Side& CurrentSide(lua_State* L) {
  return *static_cast<const Side*>(lua_touserdata(L, lua_upvalueindex(2)));
}

// To be called only when LookUpMember has just returned LUA_TLIGHTUSERDATA; properties are the
// only light userdata in a member table.
const Named& NamedOnTop(lua_State* L) { return *static_cast<const Named*>(lua_touserdata(L, -1)); }

// Leaves the value, or nil, on top of the stack and returns its type. The receiver, the key and an
// assigned value stay at 1, 2 and 3.
int LookUpMember(lua_State* L) {
  lua_pushvalue(L, 2);
  return lua_rawget(L, kMemberTable);
}

int CallOverloads(Frame& frame) {
  return static_cast<const Overloads*>(lua_touserdata(frame.L, lua_upvalueindex(1)))->Call(frame);
}

/// Lua passes the operand of a unary operator twice.
int CallUnary(Frame& frame) {
  // The copy would otherwise reach the overloads as a second argument.
  lua_settop(frame.L, 1);
  return CallOverloads(frame);
}

// The function holds only the address of the overloads, which belong to the Wrapper.
void PushFunction(lua_State* L, const Overloads& overloads,
                  lua_CFunction call = &Native<CallOverloads>) {
  lua_pushlightuserdata(L, const_cast<Overloads*>(&overloads));
  lua_pushcclosure(L, call, 1);
}

int GetProperty(Frame& frame) {
  lua_State* L = frame.L;
  const Named& named = NamedOnTop(L);
  const Property& property = *named.property;
  frame.place = named.place;
  // Made even when just a view is pushed, so a receiver that it refuses fails at this access and
  // not at the first use of the view.
  const Receiver receiver(property, TaggedAt<Box>(L, 1));
  if (named.needsView) {
    PushView(L, 1, property, named.place);
  } else if (!property.CanRead()) {
    Throw(ErrorKind::InvalidOperation, "cannot be read");
  } else {
    Push(L, property.IsField() ? property.slot->load(property.Address(receiver.Self()))
                               : property.getter(receiver.Self(), nullptr, 0));
  }
  return 1;
}

// Serves plain properties, with an empty index, and the indexer, with one key. The value is at 3,
// where __newindex receives it.
void SetProperty(Frame& frame, const Named& named, Args index) {
  lua_State* L = frame.L;
  const Property& property = *named.property;
  const Receiver receiver(property, TaggedAt<Box>(L, 1));
  if (!property.CanWrite()) Throw(ErrorKind::InvalidOperation, "cannot be written");
  // A setter may take more than its getter gives, so it converts the value itself.
  property.SetAt(receiver.Self(), ValueAt(L, 3), index);
}

/// The index that the key stands for; nothing when the key is just an unknown name.
std::optional<Value> IndexerKey(Frame& frame, const Side& side) {
  if (!side.indexer) return std::nullopt;
  const Type& type = *side.indexer->property->indexes[0].type;
  // With an integer index, the key "Speed" is an unknown name and no error. A key of another type,
  // such as a boolean, goes on to Read, which reports it if it does not fit.
  if (lua_type(frame.L, 2) == LUA_TSTRING && FitAt(frame.L, 2, type) == Fit::No)
    return std::nullopt;
  frame.place = side.indexer->place;
  return Read(frame.L, 2, type);
}

int GetItem(Frame& frame) {
  const Side& side = CurrentSide(frame.L);
  const std::optional<Value> key = IndexerKey(frame, side);
  // Reading an unknown name gives nil, whereas NewIndex raises an error for one.
  if (!key) return 0;
  const Property& property = *side.indexer->property;
  const Receiver receiver(property, TaggedAt<Box>(frame.L, 1));
  Push(frame.L, property.GetAt(receiver.Self(), {&*key, 1}));
  return 1;
}

/// The __index of a side; `Otherwise` deals with a key that is not in its member table.
template <int (*Otherwise)(Frame&)>
int Index(lua_State* L) {
  // Native is called here as a plain C++ function and not through Lua, so the stack and the
  // upvalues are still those of the __index closure. Functions and constants are returned without
  // a Frame.
  const int found = LookUpMember(L);
  if (found == LUA_TLIGHTUSERDATA) return Native<GetProperty>(L);
  return found == LUA_TNIL ? Native<Otherwise>(L) : 1;
}

// Tries a property first, then the indexer, but the latter only if the name is not taken. Methods,
// enumerators and nested types are therefore never overwritten.
int NewIndex(Frame& frame) {
  lua_State* L = frame.L;
  const Side& side = CurrentSide(L);
  const int found = LookUpMember(L);
  if (found == LUA_TLIGHTUSERDATA) {
    frame.place = NamedOnTop(L).place;
    SetProperty(frame, NamedOnTop(L), {});
    return 0;
  }
  if (const std::optional<Value> key = found == LUA_TNIL ? IndexerKey(frame, side) : std::nullopt) {
    SetProperty(frame, *side.indexer, {&*key, 1});
    return 0;
  }
  // lua_isstring also accepts numbers, so key 7 appears as "7", while a boolean key appears as the
  // name of its type.
  const std::string_view name = lua_isstring(L, 2) ? TextAt(L, 2) : luaL_typename(L, 2);
  Throw(ErrorKind::InvalidOperation,
        fmt::format("{}.{}: {}", side.type.FullName(), name,
                    found == LUA_TNIL ? "no such member" : "cannot be written"));
}

void PushNamespace(lua_State* L, std::string_view prefix);

/// Pushes the type or the namespace of that full name, if there is one.
bool PushByName(lua_State* L, const std::string& name) {
  // Pushes one value when it returns true and nothing when it returns false.
  if (const Type* type = FindType(name); type && type->IsScripted()) {
    State::Of(L).wrappers->PushClass(L, *type);
    return true;
  }
  // The type is looked up again so that a hidden one is reported as absent, even if a namespace
  // has the same name.
  if (!IsNamespace(name) || FindType(name)) return false;
  PushNamespace(L, name + ".");
  return true;
}

/// Stores the value on top of the stack under the key of an __index call, and returns it.
int KeepIn(lua_State* L, int table) {
  // `table` must be a positive index or an upvalue, because the pushes would shift a negative one.
  // lua_rawset pops the two copies, so the value is on top again for the caller to return.
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, table);
  return 1;
}

int GetInNamespace(Frame& frame) {
  lua_State* L = frame.L;
  if (!lua_istable(L, 1) || lua_type(L, 2) != LUA_TSTRING) return 0;
  // In the namespace with prefix "Game.", the key "Units" asks for "Game.Units". A hit is stored
  // in the namespace table itself, so Lua finds it next time without calling this; a miss is not
  // stored and is looked up again.
  const std::string name = fmt::format("{}{}", TextAt(L, lua_upvalueindex(1)), TextAt(L, 2));
  return PushByName(L, name) ? KeepIn(L, 1) : 0;
}

void PushNamespace(lua_State* L, std::string_view prefix) {
  lua_newtable(L);
  PushSealedMetatable(L, "namespace");
  PushText(L, prefix);
  lua_pushcclosure(L, &Native<GetInNamespace>, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
}

int GetNestedOrName(Frame& frame) {
  lua_State* L = frame.L;
  if (lua_type(L, 2) != LUA_TSTRING) return GetItem(frame);
  const Type& type = CurrentSide(L).type;
  const std::string_view key = TextAt(L, 2);
  // Nested types are inherited: Tank.Kind tries "Tank.Kind" and then "Unit.Kind" if Unit is the
  // base. The result is kept in the member table of the type that was asked, so the walk is not
  // repeated.
  for (const Type* owner = &type; owner && type.IsScripted(); owner = owner->Base()) {
    if (PushByName(L, fmt::format("{}.{}", owner->FullName(), key))) return KeepIn(L, kMemberTable);
  }
  // These two names come last, so a static member or nested type called Name takes precedence over
  // the type's own name.
  if (key != "Name" && key != "FullName") return GetItem(frame);
  PushText(L, key == "Name" ? type.Name() : type.FullName());
  return KeepIn(L, kMemberTable);
}

int ToText(Frame& frame) {
  const Box* box = TaggedAt<Box>(frame.L, 1);
  const Value value = box ? box->value : Value();
  const Object* object = value.GetObject();
  const bool isDestroyed = object && object->IsDestroyed();
  // A destroyed object is described by its type alone, without being asked for its text.
  PushText(frame.L, isDestroyed ? object->GetType().FullName() + " (destroyed)" : value.ToText());
  return 1;
}

// PushInstance puts each struct in a new box, so equal structs would differ by identity; this
// compares the values.
int AreEqual(Frame& frame) {
  const Box* a = TaggedAt<Box>(frame.L, 1);
  const Box* b = TaggedAt<Box>(frame.L, 2);
  lua_pushboolean(frame.L, a && b && a->value == b->value);
  return 1;
}

/// Whether a box of this type owns nothing, so that Lua can drop it without a finaliser.
bool IsSelfContained(const Type& type) {
  // Looks at where a default value lies. If a Value took 32 bytes at address 1000, content at 1008
  // would be inside it and content at 5000 would be separate memory that a finaliser must free.
  // This takes it that content held inside needs no destructor.
  if (type.Kind() != TypeKind::Struct) return false;
  const Value sample = type.DefaultValue();
  // std::less orders unrelated pointers consistently, which the built-in < does not promise.
  const std::less<const void*> less;
  return less(&sample, sample.Address()) && less(sample.Address(), &sample + 1);
}

void SetFunction(lua_State* L, const char* name, lua_CFunction function) {
  lua_pushcfunction(L, function);
  lua_setfield(L, -2, name);
}

// Properties that are hidden or take an index get no entry, so a look-up finds nil and goes on to
// the fallback. The indexer is reached there through Side::indexer.
void PushMemberTable(lua_State* L, const Side& side) {
  lua_createtable(L, 0, static_cast<int>(side.members.size()));
  for (const auto& [name, named] : side.members) {
    if (!named.property) {
      PushFunction(L, named.overloads);
    } else if (named.property->isScripted && named.property->indexes.empty()) {
      lua_pushlightuserdata(L, const_cast<Named*>(&named));
    } else {
      continue;
    }
    lua_setfield(L, -2, name.c_str());
  }
}

/// Replaces the member table on top of the stack by a metatable that serves it.
void MakeMetatable(lua_State* L, const Side& side, lua_CFunction index) {
  PushSealedMetatable(L, side.type.FullName());
  // Puts the member table above the metatable, where luaL_setfuncs takes it and the side as
  // upvalues. Both accessors share the one table, so a name kept by __index is seen by __newindex
  // too.
  lua_insert(L, -2);
  lua_pushlightuserdata(L, const_cast<Side*>(&side));
  const luaL_Reg accessors[] = {{"__index", index}, {"__newindex", &Native<NewIndex>}, {}};
  luaL_setfuncs(L, accessors, 2);
  SetFunction(L, "__tostring", &Native<ToText>);
}

}  // namespace

// What Lua needs to know of one type. The members are gathered on construction; the Lua values are
// built when they are first pushed.
class Wrapper {
 public:
  explicit Wrapper(const Type& type)
      : type_(type), instances_{type}, statics_{type}, constructors_(type.FullName()) {
    // A hidden class shows its members only through a visible class below it.
    bool isVisible = false;
    for (const Type* owner = &type; owner; owner = owner->Base()) {
      isVisible = isVisible || owner->IsScripted();
      if (isVisible) AddMembersOf(*owner);
      // Interfaces follow the class's own members, so the class decides on a shared name. Even on
      // a hidden class, a visible interface contributes its members.
      for (const Type* interface : owner->Interfaces()) {
        if (isVisible || interface->IsScripted()) AddMembersOf(*interface);
      }
    }
    // Constructors are not inherited, so only those of the type itself are taken.
    for (const Method* constructor : type.Constructors()) {
      if (type.IsScripted() && constructor->isScripted) constructors_.Add(*constructor);
    }
  }

  void PushMetatable(lua_State* L) { PushOnce(L, metatable_, &Wrapper::BuildMetatable); }
  void PushClass(lua_State* L) { PushOnce(L, class_, &Wrapper::BuildClass); }

 private:
  void AddMembersOf(const Type& owner) {
    for (const Property* property : owner.OwnProperties()) {
      (property->isStatic ? statics_ : instances_).Add(*property);
    }
    for (const Method* method : owner.OwnMethods()) {
      // The class side gets instance methods as well, so a script can write `Unit.Move(unit, x)`.
      // Static methods and static properties stay off the instance side.
      statics_.Add(*method);
      if (!method->isStatic) instances_.Add(*method);
    }
  }

  // `build` must leave exactly one value on the stack. If it raises an error, the reference stays
  // LUA_NOREF and the next push builds again.
  void PushOnce(lua_State* L, int& reference, void (Wrapper::*build)(lua_State*)) {
    if (reference == LUA_NOREF) {
      (this->*build)(L);
      // A script's finaliser may have asked for the same in the meantime.
      if (reference == LUA_NOREF) {
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
      } else {
        lua_pop(L, 1);
      }
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  }

  void BuildMetatable(lua_State* L) {
    PushMemberTable(L, instances_);
    MakeMetatable(L, instances_, &Index<GetItem>);
    // Lua marks a userdata for finalisation when its metatable is set, so __gc has to be here
    // before the first box uses the table.
    if (!IsSelfContained(type_)) SetFunction(L, "__gc", &Native<FinaliseBox>);
    if (type_.Kind() == TypeKind::Struct) SetFunction(L, "__eq", &Native<AreEqual>);
    SetOperator(L, "__add", "op_Add");
    SetOperator(L, "__sub", "op_Subtract");
    SetOperator(L, "__mul", "op_Multiply");
    SetOperator(L, "__div", "op_Divide");
    SetOperator(L, "__unm", "op_Negate", &Native<CallUnary>);
  }

  void SetOperator(lua_State* L, const char* event, std::string_view method,
                   lua_CFunction call = &Native<CallOverloads>) {
    // Looked up on the class side, because static methods are found only there. Without such a
    // method the event stays unset.
    const Named* named = statics_.members.Find(method);
    if (!named) return;
    PushFunction(L, named->overloads, call);
    lua_setfield(L, -2, event);
  }

  void BuildClass(lua_State* L) {
    if (type_.IsScripted()) {
      PushMemberTable(L, statics_);
    } else {
      // The class value of a hidden type starts without members; enumerators are still added
      // below.
      lua_newtable(L);
    }
    for (const Enumerator& enumerator : type_.Enumerators()) {
      lua_pushinteger(L, enumerator.value);
      lua_setfield(L, -2, enumerator.name.c_str());
    }
    MakeMetatable(L, statics_, &Index<GetNestedOrName>);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &Native<Construct>, 1);
    lua_setfield(L, -2, "__call");
    WrapInBox(L, Value::OfType(&type_));
  }

  static int Construct(Frame& frame) {
    lua_State* L = frame.L;
    const auto& wrapper = *static_cast<const Wrapper*>(lua_touserdata(L, lua_upvalueindex(1)));
    const Type& type = wrapper.type_;
    // __call passes the class value first. Without it the constructor's arguments start at index
    // 1.
    if (lua_gettop(L) > 0) lua_remove(L, 1);
    // A struct can be made without arguments even if no constructor allows it: if its only one
    // takes x and y, a call with none gives the default value. A visible constructor that takes
    // none is preferred.
    if (type.Kind() == TypeKind::Struct && type.IsScripted() && lua_gettop(L) == 0 &&
        !wrapper.constructors_.TakesCount(0)) {
      Push(L, type.DefaultValue());
      return 1;
    }
    if (wrapper.constructors_.IsEmpty()) {
      Throw(ErrorKind::InvalidOperation, type.FullName() + ": no such constructor");
    }
    return wrapper.constructors_.Call(frame);
  }

  const Type& type_;
  Side instances_;
  Side statics_;
  Overloads constructors_;
  int metatable_ = LUA_NOREF;
  int class_ = LUA_NOREF;
};

// Defined here, where Wrapper is a complete type, as the unique_ptrs need in order to delete it.
Wrappers::Wrappers() = default;
Wrappers::~Wrappers() = default;

// Must run before PushKnown and Remember, which need the table made here. Its values are weak, so
// remembering a userdata does not keep it alive.
void Wrappers::Install(lua_State* L) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  objects_ = luaL_ref(L, LUA_REGISTRYINDEX);

  PushNamespace(L, "");
  lua_setglobal(L, "Host");
}

// Functions and metatables in Lua still point into the wrappers, so no script may use them after
// this.
void Wrappers::Clear() { wrappers_.clear(); }

Wrapper& Wrappers::Of(lua_State* L, const Type& type) {
  Reserve(L, kBuildingSlots);
  // The Wrapper is held by pointer, so its address, which Lua has, does not change when the map
  // grows. If its constructor throws, the entry stays null and the next call tries again.
  std::unique_ptr<Wrapper>& wrapper = wrappers_[&type];
  if (!wrapper) wrapper = std::make_unique<Wrapper>(type);
  return *wrapper;
}

// Builds both Lua values ahead of their first use and leaves the stack as it was.
void Wrappers::Prepare(lua_State* L, const Type& type) {
  Wrapper& wrapper = Of(L, type);
  wrapper.PushClass(L);
  wrapper.PushMetatable(L);
  lua_pop(L, 2);
}

void Wrappers::PushClass(lua_State* L, const Type& type) { Of(L, type).PushClass(L); }

// The value must not be empty, as its type is dereferenced. Each call makes a new userdata;
// keeping to one per object takes PushKnown before it and Remember after it.
void Wrappers::PushInstance(lua_State* L, const Value& value) {
  Of(L, *value.GetType()).PushMetatable(L);
  WrapInBox(L, value);
}

// Lua clears a weak value before it finalises it, so an entry never outlasts its object.
bool Wrappers::PushKnown(lua_State* L, const Object& object) const {
  lua_rawgeti(L, LUA_REGISTRYINDEX, objects_);
  if (lua_rawgetp(L, -1, &object) == LUA_TNIL) {
    // Removes both the nil and the table, so a miss leaves the stack unchanged; a hit leaves just
    // the userdata.
    lua_pop(L, 2);
    return false;
  }
  lua_replace(L, -2);
  return true;
}

// Expects the object's userdata on top of the stack and leaves it there.
void Wrappers::Remember(lua_State* L, const Object& object) const {
  lua_rawgeti(L, LUA_REGISTRYINDEX, objects_);
  lua_pushvalue(L, -2);
  lua_rawsetp(L, -2, &object);
  lua_pop(L, 1);
}

}  // namespace ostrel::lua
