/*
 * Provides the command-line side of building bundles. AddBuildCommand binds the arguments to a
 * shared BuildOptions, and once CLI11 has parsed them its callback adds the built-in assets folder
 * and calls RunBuild. That checks the two folders first, then builds, prints warnings to stderr
 * and ends with a summary on stdout. Errors are thrown rather than handled here, so they leave
 * through the callback.
 */
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "base/files.h"
#include "base/number.h"
#include "base/text.h"
#include "engine/engine.h"
#include "pack/bundle_build.h"
#include "pack/commands.h"

namespace ostrel::pack {
namespace {

/// Whether `path` is `folder` or lies below it, links resolved.
bool LiesIn(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  // The output may not exist yet, which weakly_canonical accepts; making it absolute first keeps
  // both sides comparable. For the folder /g/Resources, /g/Packed gives "../Packed" and is
  // outside, while the folder itself gives "." and counts as inside.
  const fs::path relative =
      fs::weakly_canonical(fs::absolute(path)).lexically_relative(fs::weakly_canonical(folder));
  // The relative path is empty when the two share no root, as with different drives, and then
  // neither contains the other.
  return !relative.empty() && *relative.begin() != "..";
}

/// The mistakes of a first build, which would otherwise pass: a game folder for its Resources, and
/// an output that the next build would pack again.
void CheckPlaces(const BuildOptions& options) {
  const auto isGame = [](std::string_view folder) {
    return files::Exists(path::Combine(folder, "game.json"));
  };
  if (isGame(options.source)) {
    Throw(ErrorKind::Argument,
          fmt::format("SOURCE {} holds game.json, so it is a game folder, not its assets: build "
                      "its Resources, as in ostrel-pack build {} {}",
                      options.source, path::Combine(options.source, "Resources"), options.output));
  }
  if (LiesIn(options.output, options.source)) {
    // The trailing slash is cut so that Folder yields the parent. If that parent is a game folder,
    // the message can suggest a real path instead of the GAME placeholder.
    const std::string_view game = path::Folder(TrimEnd(options.source, "/"));
    Throw(ErrorKind::Argument,
          fmt::format("OUTPUT {} lies in SOURCE {}, so the next build would pack these bundles "
                      "again: write them outside it, such as to {}",
                      options.output, options.source,
                      isGame(game) ? path::Combine(game, "Packed/StreamingResources")
                                   : "GAME/Packed/StreamingResources"));
  }
}

void RunBuild(const BuildOptions& options) {
  CheckPlaces(options);
  const BuildResult result = BuildBundles(options);
  // Warnings do not fail the build, and on stderr they stay apart from the summary.
  for (const std::string& warning : result.warnings) {
    fmt::print(stderr, "ostrel-pack: warning: {}\n", warning);
  }
  fmt::print("{} assets in {} bundles, written to {}\n", result.manifest->assets.size(),
             result.manifest->abInfos.size(), options.output);
}

/// The most padding that a bundle is given.
constexpr uint64_t kMostOffset = 1 << 20;

}  // namespace

void AddOffsetOption(CLI::App& command, uint64_t& offset, const char* description) {
  // CLI11's own check would say only that the value is not in its range.
  const CLI::Validator bytes(
      [](const std::string& text) -> std::string {
        // CLI11 takes an empty string as acceptance and anything else as the error to show.
        // 1048576 is still accepted; 1048577 gets the message.
        const std::optional<uint64_t> count = TryParse<uint64_t>(text);
        return count && *count <= kMostOffset
                   ? ""
                   : fmt::format("{} is not a count of bytes from 0 to {}, such as 0", text,
                                 kMostOffset);
      },
      "BYTES");
  command.add_option("--offset", offset, description)->check(bytes);
}

void AddBuildCommand(CLI::App& tool) {
  // CLI11 keeps references to these fields and fills them after this function has returned. The
  // copy of the pointer in the callback keeps them alive until then.
  const auto options = std::make_shared<BuildOptions>();
  CLI::App& command = *tool.add_subcommand(
      "build", "Turn a folder of assets into one bundle for each folder, and the manifest bundle");
  command.add_option("SOURCE", options->source, "The root of the assets, such as GAME/Resources")
      ->required()
      ->check(CLI::ExistingDirectory);
  command.add_option("OUTPUT", options->output, "Such as GAME/Packed/StreamingResources")
      ->required();
  // Without allow_extra_args(false) an option bound to a vector would go on taking values, and one
  // --bundle could swallow SOURCE and OUTPUT. Each use takes a single value.
  command
      .add_option("--bundle", options->groups,
                  "A folder with all below it, or a file, that is a bundle of its own; repeatable")
      ->allow_extra_args(false);
  AddOffsetOption(command, options->offset, "Bytes of padding before each bundle");
  command.add_flag("--hash-keys", options->hashKeys,
                   "Store the hashes of keys in place of the keys");
  command.callback([options] {
    options->builtIn = FindBesideProgram("assets");
    RunBuild(*options);
  });
}

}  // namespace ostrel::pack
