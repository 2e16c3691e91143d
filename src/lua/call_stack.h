#pragma once

#include <string>
#include <vector>

namespace ostrel::lua {

struct StackFrame {
  /// Empty when Lua knows no name for it.
  std::string function;
  std::string file;
  int line;
};

/// The script functions that have led to this call, innermost first. Empty off the main thread.
std::vector<StackFrame> CallStack();

}  // namespace ostrel::lua
