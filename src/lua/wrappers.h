#pragma once

#include <memory>
#include <unordered_map>

#include "lua/state.h"

namespace ostrel::lua {

class Wrapper;

/// What one state knows of host types and objects. A type's wrapper is made at its first use.
class Wrappers {
 public:
  Wrappers();
  ~Wrappers();

  /// Sets the global `Host`.
  void Install(lua_State* L);
  /// For when the state has been closed.
  void Clear();

  void Prepare(lua_State* L, const Type& type);
  /// Pushes the one Lua value of the type.
  void PushClass(lua_State* L, const Type& type);
  /// Pushes a new box for an object or a struct.
  void PushInstance(lua_State* L, const Value& value);

  /// Pushes the Lua value of the object, if Lua still has one.
  bool PushKnown(lua_State* L, const Object& object) const;
  /// Makes the value on top of the stack that of the object.
  void Remember(lua_State* L, const Object& object) const;

 private:
  Wrapper& Of(lua_State* L, const Type& type);

  std::unordered_map<const Type*, std::unique_ptr<Wrapper>> wrappers_;
  int objects_ = LUA_NOREF;
};

}  // namespace ostrel::lua
