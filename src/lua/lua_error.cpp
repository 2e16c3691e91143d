/*
 * Builds a Lua error and keeps the traceback as its stack text.
 */
#include "lua/handles.h"

namespace ostrel::lua {

LuaError::LuaError(std::string message, std::string traceback, std::exception_ptr inner)
    : Error(ErrorKind::Lua, std::move(message), std::move(inner)) {
  SetStackText(std::move(traceback));
}

}  // namespace ostrel::lua
