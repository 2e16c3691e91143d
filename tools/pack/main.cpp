#include <CLI/CLI.hpp>
#include <iostream>

#include "app/types.h"
#include "base/error.h"
#include "pack/commands.h"

int main(int argc, char** argv) {
  using namespace ostrel;
  CLI::App tool("Packs a game's assets for shipping.", "ostrel-pack");
  tool.require_subcommand(1);
  pack::AddBuildCommand(tool);
  pack::AddPatchCommand(tool);
  pack::AddContentCommand(tool);

  // Else a misspelt command would only hear that a command is required.
  const auto named = [&](CLI::App* command) { return command->check_name(argv[1]); };
  if (argc > 1 && argv[1][0] != '-' && tool.get_subcommands(named).empty()) {
    std::cerr << "ostrel-pack: there is no command " << argv[1]
              << "; the commands are build, patch and content\n";
    return 2;
  }
  try {
    // Blueprints and data assets are read to check them and to find their references.
    app::RegisterTypes();
    tool.parse(argc, argv);
  } catch (const CLI::ParseError& usage) {
    return tool.exit(usage) == 0 ? 0 : 2;
  } catch (const ostrel::Error& error) {
    std::cerr << "ostrel-pack: " << error.what() << '\n';
    // A wrong argument is bad usage, as a parse error is.
    return error.Kind() == ErrorKind::Argument ? 2 : 1;
  } catch (const std::exception& error) {
    std::cerr << "ostrel-pack: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
