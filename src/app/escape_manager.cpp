/*
 * Passes the back key on to a script handler and the wish to exit on to the publisher SDK.
 * SetLuaCallback stores a table and a function, and CallEscape hands the one to the other.
 */
#include "app/escape_manager.h"

#include "reflect/type_builder.h"
#include "sdk/bridge/sdk_interface.h"

namespace ostrel::app {

EscapeManager& EscapeManager::instans() {
  static const Ref<EscapeManager> instance = New<EscapeManager>();
  return *instance;
}

void EscapeManager::SetLuaCallback(const Ref<LuaTable>& table, const LuaCallBack& callback) {
  mObj = table;
  mEscapeFunc = callback;
}

// Passes its own reference, so the table outlives a handler that replaces mObj.
void EscapeManager::CallEscape() const { mEscapeFunc(Ref<LuaTable>(mObj)); }

void EscapeManager::CallExit() const {
  sdk::SdkInterface::Instance().CallSdkInterface("showExit", {});
}

void EscapeManager::Describe(TypeBuilder<EscapeManager>& type) {
  type.StaticProperty("instans", [] { return &instans(); })
      .Method("SetLuaCallback", &EscapeManager::SetLuaCallback)
      .Method("CallEscape", &EscapeManager::CallEscape)
      .Method("CallExit", &EscapeManager::CallExit);
}

}  // namespace ostrel::app
