#pragma once

#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "lua/handles.h"

namespace ostrel::host {

/// The global table as a LuaComponent sees it.
class ILuaComponentEnv {
  OSTREL_INTERFACE(ILuaComponentEnv, "")

 public:
  /// None when the script gives no table.
  virtual Ref<LuaTable> NewLuaClass(std::string_view luaFileName, StageNode& node) = 0;
};

/// Gives its node an instance of a Lua class, and calls that instance's Awake, Start, OnEnable,
/// OnDisable and OnDestroy, where it has them. One that wakes without an interpreter, or outlives
/// its own, does nothing.
class LuaComponent : public Behaviour {
  OSTREL_CLASS(LuaComponent, Behaviour, "")

 public:
  std::string luaClassName = "LuaComponentBase";

  Ref<LuaTable> GetLuaScript() const { return luaScript ? luaScript : nullptr; }

 protected:
  void Awake() override;
  void Start() override { Call(functions_.start); }
  void OnEnable() override { Call(functions_.onEnable); }
  void OnDisable() override { Call(functions_.onDisable); }
  void OnDestroy() override;

 private:
  struct Functions {
    Ref<LuaFunction> awake, start, onEnable, onDisable, onDestroy;
  };

  void Call(Ref<LuaFunction> function) const;

  Ref<LuaTable> luaScript;
  Functions functions_;
};

}  // namespace ostrel::host
