#pragma once

#include "lua/handles.h"
#include "reflect/callback.h"

namespace ostrel::app {

/// Holds the script's handler of the back key.
class EscapeManager final : public Object {
  OSTREL_CLASS(EscapeManager, Object, "")

 public:
  using LuaCallBack = Callback<void(const Ref<LuaTable>& table)>;

  static EscapeManager& instans();

  void SetLuaCallback(const Ref<LuaTable>& table, const LuaCallBack& callback);
  /// Calls the handler, if there is one, with its table.
  void CallEscape() const;
  /// Has the publisher SDK ask the player whether to quit.
  void CallExit() const;

 private:
  Ref<LuaTable> mObj;
  LuaCallBack mEscapeFunc;
};

}  // namespace ostrel::app
