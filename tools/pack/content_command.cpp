/*
 * Declares the content subcommand and turns its arguments into one BuildContent call.
 * AddContentCommand binds each option to shared objects, the parser fills them, and the callback
 * passes them to RunContent. RunContent splits the pair options and prints the totals of the
 * resulting catalogue.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "pack/bundle_build.h"
#include "pack/commands.h"
#include "pack/content_build.h"

namespace ostrel::pack {
namespace {

/// NAME=VALUE. Without the "=" a folder would be none, which takes every bundle.
std::pair<std::string, std::string> Split(std::string_view option, std::string_view form,
                                          const std::string& text) {
  // The first "=" divides the text, so "ui=Packed/a=b" gives "ui" and "Packed/a=b". A name must
  // come before it, while the value may be empty: "all=" gives "all" and an empty folder.
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    Throw(ErrorKind::Argument, fmt::format("{} {}: write it as {}", option, text, form));
  }
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// The options come by value, so the pairs appended here stay out of the parser's shared object.
void RunContent(ContentOptions options, const std::vector<std::string>& packs,
                const std::vector<std::string>& groups) {
  for (const std::string& pack : packs)
    options.packs.push_back(Split("--pack", "FILE=FOLDER", pack));
  for (const std::string& group : groups) {
    options.groups.push_back(Split("--group", "NAME=FOLDER", group));
  }
  const auto config = BuildContent(options);
  fmt::print("{} packages in {} groups, written to {}\n", config->GetPackageList()->size(),
             config->Children.size(), options.output);
}

}  // namespace

void AddContentCommand(CLI::App& tool) {
  // The parser writes through these pointers and runs the callback after this function has
  // returned, so the callback's copies keep them alive.
  const auto options = std::make_shared<ContentOptions>();
  options->manifestName = std::string(kManifestBundle);
  const auto packs = std::make_shared<std::vector<std::string>>();
  const auto groups = std::make_shared<std::vector<std::string>>();
  CLI::App& command = *tool.add_subcommand(
      "content", "Turn the bundles of a build into the content folder of a package server");
  command.add_option("BUNDLES", options->bundles, "Such as GAME/Packed/StreamingResources")
      ->required()
      ->check(CLI::ExistingDirectory);
  command.add_option("OUTPUT", options->output, "The content root that the server shows")
      ->required();
  command.add_option("--version", options->version, "The version of this content")->required();
  command.add_option("--folder", options->packagesFolder, "The folder of the package files")
      ->capture_default_str();
  command.add_option("--manifest", options->manifestName, "The manifest bundle's file name")
      ->capture_default_str();
  // One value per flag: a vector option would otherwise also swallow the positional arguments that
  // follow it.
  command.add_option("--pack", *packs, "FILE=FOLDER: the bundles below FOLDER as one package")
      ->allow_extra_args(false);
  command.add_option("--group", *groups, "NAME=FOLDER: a root group of those bundles' packages")
      ->allow_extra_args(false);
  command.add_option("--packed-catalogue", options->packedCatalogue,
                     "Also write the catalogue here, for the app to ship");
  command.callback([options, packs, groups] { RunContent(*options, *packs, *groups); });
}

}  // namespace ostrel::pack
