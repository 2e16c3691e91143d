#pragma once

#include <string>
#include <string_view>

namespace ostrel::app {

/// A module name that holds no "/" after its first character lies in LuaScripts/.
inline std::string InScriptFolder(std::string_view name) {
  const bool isBare = name.size() < 2 || name.find('/', 1) == std::string_view::npos;
  return isBare ? "LuaScripts/" + std::string(name) : std::string(name);
}

}  // namespace ostrel::app
