/*
 * Declares the patch subcommand, whose callback runs BuildPatch on the parsed options and prints
 * how many files the patch lists.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "base/text.h"
#include "pack/commands.h"
#include "pack/patch_build.h"

namespace ostrel::pack {

void AddPatchCommand(CLI::App& tool) {
  // Shared with the callback, which runs during parsing, when this function has already returned.
  const auto options = std::make_shared<PatchOptions>();
  CLI::App& command =
      *tool.add_subcommand("patch", "Write what a content server needs to update a shipped build");
  command.add_option("SHIPPED", options->shipped, "The bundles that the app was shipped with")
      ->required()
      ->check(CLI::ExistingDirectory);
  command.add_option("CURRENT", options->current, "The new bundles")
      ->required()
      ->check(CLI::ExistingDirectory);
  command.add_option("VERSION", options->version, "The hot version, new for each patch")
      ->required();
  command.add_option("OUTPUT", options->output, "The root of the content server")->required();
  AddOffsetOption(command, options->offset, "The padding that both were built with");
  // The count includes the version's manifest, so it is 1 when no bundle differs.
  command.callback([options] {
    fmt::print("{} files, written to {}\n", BuildPatch(*options).size(), options->output);
  });
}

}  // namespace ostrel::pack
