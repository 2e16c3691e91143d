/*
 * Registers the application's types before asking for the reference, which is built from the
 * registry.
 */
#include <cstdio>

#include "app/types.h"
#include "reference/reference.h"

/// Writes docs/lua-reference.md to standard output.
int main() {
  ostrel::app::RegisterTypes();
  const std::string text = ostrel::tools::LuaReference();
  std::fwrite(text.data(), 1, text.size(), stdout);
}
