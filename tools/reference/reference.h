#pragma once

#include <string>

namespace ostrel::tools {

/// The Lua member reference of every registered type, as Markdown: the types by namespace, each
/// with its base and its constructors, fields, properties, methods and enumerators.
std::string LuaReference();

}  // namespace ostrel::tools
