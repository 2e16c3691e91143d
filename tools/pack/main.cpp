#include <CLI/CLI.hpp>
#include <iostream>

#include "app/types.h"
#include "pack/commands.h"

int main(int argc, char** argv) {
  using namespace ostrel;
  CLI::App tool("Packs a game's assets for shipping.", "ostrel-pack");
  tool.require_subcommand(1);
  pack::AddBuildCommand(tool);
  pack::AddPatchCommand(tool);
  pack::AddContentCommand(tool);

  try {
    // Blueprints and data assets are read to check them and to find their references.
    app::RegisterTypes();
    tool.parse(argc, argv);
  } catch (const CLI::ParseError& usage) {
    return tool.exit(usage) == 0 ? 0 : 2;
  } catch (const std::exception& error) {
    std::cerr << "ostrel-pack: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
