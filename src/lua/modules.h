#pragma once

#include "lua/state.h"

// The built-in modules. Each Open function leaves its module on the stack.
namespace ostrel::lua {

int OpenJson(lua_State* L);
int OpenPb(lua_State* L);

/// Adds a descriptor set to the types that `pb` knows in this state.
void LoadSchemas(State& state, std::string_view descriptorSet);

}  // namespace ostrel::lua
