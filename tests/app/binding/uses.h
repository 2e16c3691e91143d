#pragma once

#include <string>
#include <vector>

#include "lua/interpreter.h"
#include "reflect/member.h"

namespace ostrel::app {

enum Access { kGet, kSet, kCall, kCallStatic, kConstruct };

/// One way for a script to use a member.
struct Use {
  const Member* member;
  Access access;
  std::vector<const Type*> inputs;
};

/// The ways to use the members that the type declares itself, not those that it inherits.
std::vector<Use> UsesOf(const Type& owner);

/// Whether a test must leave the member alone: it is hidden from scripts, or its very job is to
/// reach outside the process or to block it, or, unless the process is confined to its temporary
/// folders, to change files.
bool IsOffLimits(const Member& member, bool isConfined);

/// One Lua function for each Access, in its order. Each takes the receiver or the class, the
/// member's name and then the arguments, and returns what pcall returns.
std::vector<Value> UseFunctions(lua::Interpreter& lua);
/// Calls one of those. A result that C++ cannot hold, such as a view of a handler list, comes
/// from a use that succeeded, and is left out.
std::vector<Value> CallUse(const Value& function, const std::vector<Value>& arguments);

bool IsDestroyed(const Value& value);
/// A short text for a step's announcement: the value, or the class of an object.
std::string Shown(const Value& value);

}  // namespace ostrel::app
