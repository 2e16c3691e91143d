#include "lua/box.h"

namespace ostrel::lua {

void Receiver::ThrowWrongReceiver(const Member& member) {
  Throw(ErrorKind::InvalidCast,
        fmt::format("the receiver is no {} (methods are called with ':')", member.owner->Name()));
}

void Receiver::ThrowDestroyed(const Object& object) {
  Throw(ErrorKind::NullReference, "the " + object.GetType().Name() + " has been destroyed");
}

void WrapInBox(lua_State* L, const Value& value) {
  // Lua would never finalise it.
  if (State::Of(L).IsClosing() && value.GetKind() != Value::Kind::Type) {
    Throw(ErrorKind::InvalidOperation, "the Lua interpreter is closing");
  }
  ::new (lua_newuserdatauv(L, sizeof(Box), 0)) Box{.value = value};
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
}

int FinaliseBox(Frame& frame) {
  Box* box = TaggedAt<Box>(frame.L, 1);
  if (!box) return 0;
  if (box->users == 0) {
    box->value = Value();
  } else if (lua_getmetatable(frame.L, 1)) {
    // Setting the metatable again has it finalised in a later cycle.
    lua_setmetatable(frame.L, 1);
  }
  return 0;
}

void PushSealedMetatable(lua_State* L, std::string_view name) {
  lua_createtable(L, 0, 8);
  PushText(L, name);
  lua_setfield(L, -2, "__name");
  lua_pushboolean(L, false);
  lua_setfield(L, -2, "__metatable");
}

}  // namespace ostrel::lua
