#include <CLI/CLI.hpp>
#include <iostream>

#include "app/types.h"
#include "base/error.h"
#include "base/text.h"
#include "pack/commands.h"

namespace {

/// Every line of the tool's own goes to standard error under its name.
void Say(std::string_view message) {
  for (const std::string& line : ostrel::Split(message, "\n")) {
    std::cerr << "ostrel-pack: " << line << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ostrel;
  CLI::App tool("Packs a game's assets for shipping.", "ostrel-pack");
  tool.require_subcommand(1);
  // The parser's faults read as the tool's others, with the help of the command that was meant.
  tool.failure_message([&](const CLI::App*, const CLI::Error& error) {
    const CLI::App* command = tool.get_subcommands().empty() ? nullptr : tool.get_subcommands()[0];
    return fmt::format("ostrel-pack: {} (see ostrel-pack{}{} --help)\n", error.what(),
                       command ? " " : "", command ? command->get_name() : "");
  });
  pack::AddBuildCommand(tool);
  pack::AddPatchCommand(tool);
  pack::AddContentCommand(tool);

  // Else a misspelt command would only hear that a command is required.
  const auto named = [&](CLI::App* command) { return command->check_name(argv[1]); };
  if (argc > 1 && argv[1][0] != '-' && tool.get_subcommands(named).empty()) {
    Say(fmt::format("there is no command {}; the commands are build, patch and content", argv[1]));
    return 2;
  }
  try {
    // Blueprints and data assets are read to check them and to find their references.
    app::RegisterTypes();
    tool.parse(argc, argv);
  } catch (const CLI::ParseError& usage) {
    return tool.exit(usage) == 0 ? 0 : 2;
  } catch (const ostrel::Error& error) {
    Say(error.what());
    // A wrong argument is bad usage, as a parse error is.
    return error.Kind() == ErrorKind::Argument ? 2 : 1;
  } catch (const std::exception& error) {
    Say(error.what());
    return 1;
  }
  return 0;
}
