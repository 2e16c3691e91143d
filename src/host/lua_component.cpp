/*
 * Ties a scene node to an instance of a Lua class. Awake asks the global table for the instance
 * and looks up its callbacks once; the later engine callbacks call what was found, with the
 * instance as the argument. A function that the script replaces on the instance afterwards is
 * therefore not picked up.
 */
#include "host/lua_component.h"

#include "base/scope_exit.h"
#include "host/lua_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

struct ScriptedComponentEnv final : lua::TableAdapter, ILuaComponentEnv {
  using Self = TableAdapter;
  using TableAdapter::TableAdapter;

  Ref<LuaTable> NewLuaClass(std::string_view luaFileName, StageNode& node) override {
    return Cast<LuaTable>(table->Invoke<Value>("NewLuaClass", luaFileName, node).GetObject());
  }
};

}  // namespace

void LuaComponent::Awake() {
  const auto env = LuaManager::GetLuaObject<Ref<ILuaComponentEnv>>("_G");
  if (!env) return;
  const Ref<LuaTable> instance = env->NewLuaClass(luaClassName, *GetNode());
  if (!instance) return;

  const auto find = [&](const char* name) -> Ref<LuaFunction> {
    return Cast<LuaFunction>(instance->Get(name).GetObject());
  };
  Functions found{find("Awake"), find("Start"), find("OnEnable"), find("OnDisable"),
                  find("OnDestroy")};
  // The script may have destroyed it meanwhile, and then nothing would let go of these.
  if (IsDestroyed()) return;
  luaScript = instance;
  functions_ = std::move(found);
  Call(functions_.awake);
}

void LuaComponent::OnDestroy() {
  // Runs even when the script's OnDestroy raises, so the Lua handles are let go either way.
  const ScopeExit forget([this] {
    luaScript.Reset();
    functions_ = {};
  });
  Call(functions_.onDestroy);
}

// Taken by value: the script may destroy this component during the call, which empties functions_,
// and the copy keeps the function alive until it returns.
void LuaComponent::Call(Ref<LuaFunction> function) const {
  if (function) function->Invoke(luaScript);
}

void ILuaComponentEnv::Describe(TypeBuilder<ILuaComponentEnv>& type) {
  type.AdaptedBy<ScriptedComponentEnv>();
}

void LuaComponent::Describe(TypeBuilder<LuaComponent>& type) {
  type.Field("luaClassName", &LuaComponent::luaClassName)
      .Method("GetLuaScript", &LuaComponent::GetLuaScript);
}

}  // namespace ostrel::host
