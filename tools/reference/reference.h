#pragma once

#include <string>

namespace ostrel::tools {

/// The Lua member reference of every type that a script can meet, as Markdown: the types by
/// namespace, each with its base, its interfaces and its constructors, fields, properties, methods
/// and enumerators, together with those of the hidden classes and interfaces that it shows.
std::string LuaReference();

}  // namespace ostrel::tools
