#pragma once

#include <gmock/gmock.h>

#include "lua/interpreter.h"

namespace ostrel::lua {

/// An interpreter without an engine. Its scripts have `same(actual, expected)` and
/// `fails(partOfMessage, fn, ...)`.
class ScriptTest : public testing::Test {
 protected:
  ScriptTest() {
    lua->Run(R"(
      function same(actual, expected)
        if actual == expected and math.type(actual) == math.type(expected) then return end
        error(("expected %s, got %s"):format(expected, actual), 2)
      end
      function fails(part, ...)
        local ok, message = pcall(...)
        if not ok and message:find(part, 1, true) then return end
        error(("expected the error '%s', got %s"):format(part, message), 2)
      end)");
  }

  /// The error that the script ends with.
  LuaError ErrorOf(std::string_view script) {
    try {
      lua->Run(script, "failing");
    } catch (const LuaError& error) {
      return error;
    }
    return LuaError("no error", "");
  }

  template <class T>
  T Eval(std::string_view script) {
    return lua->Run(script).at(0).As<T>();
  }

  Ref<Interpreter> lua = New<Interpreter>();
};

}  // namespace ostrel::lua
