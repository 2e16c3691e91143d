#include "lua/call_stack.h"

#include "base/workers.h"
#include "lua/state.h"

namespace ostrel::lua {

std::vector<StackFrame> CallStack() {
  // Finding a level takes as long as it is deep, and a runaway recursion has very many.
  constexpr int kMaxLevels = 200;
  std::vector<StackFrame> frames;
  lua_State* L = MainThread::IsCurrent() ? State::Caller() : nullptr;
  lua_Debug at;
  for (int level = 0; L && level < kMaxLevels && lua_getstack(L, level, &at); ++level) {
    lua_getinfo(L, "Sln", &at);
    if (at.currentline > 0)
      frames.push_back({at.name ? at.name : "", at.short_src, at.currentline});
  }
  return frames;
}

}  // namespace ostrel::lua
