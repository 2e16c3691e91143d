#pragma once

#include <string>
#include <vector>

#include "lua/interpreter.h"

namespace ostrel::app {

/// Makes the Lua wrappers of the most used types ahead of their first use, one type a frame.
class LuaWrapPreloader {
 public:
  /// The first is made inside this call. It ends silently when the interpreter is disposed.
  static void Start(const Ref<lua::Interpreter>& interpreter);

  /// The full names of the types, in order. An entry that only holds a place, such as a handler
  /// type, is empty.
  static std::vector<std::string> TypeNames();
};

}  // namespace ostrel::app
