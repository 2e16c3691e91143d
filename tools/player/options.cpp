#include "player/options.h"

#include <CLI/CLI.hpp>
#include <cmath>

#include "base/error.h"

namespace ostrel::player {

std::optional<Options> ParseOptions(int count, char** arguments) {
  Options options;
  CLI::App parser("Runs an Ostrel game.", "ostrel-player");
  parser.add_option("GAME_DIR", options.gameFolder, "The folder that holds game.json")->required();
  parser.add_flag("--headless", options.headless,
                  "No window or sound device; draws only when a picture is asked for");
  parser.add_option("--frames", options.frames, "Quit after N frames")
      ->option_text("N")
      ->check(CLI::NonNegativeNumber);
  parser.add_option("--frame-time", options.frameTime, "Every frame lasts exactly this long")
      ->option_text("SECONDS")
      ->check(CLI::Range(0.0, 3600.0));
  parser.add_option("--data", options.dataFolder, "The persistent data folder")->option_text("DIR");
  parser
      .add_option("--set", options.overrides,
                  "Override a field of the launcher or of a launch record; repeatable")
      ->option_text("Class.field=V")
      ->allow_extra_args(false);
  parser.add_flag("--stand-in", options.standIn,
                  "Serve the publisher, account, content and game servers in-process on loopback");
  parser.add_option("--input", options.inputFile, "Replay input from a file")->option_text("FILE");
  parser.add_option("--screenshot", options.screenshotFile, "Write the last frame as a PNG")
      ->option_text("FILE");

  try {
    parser.parse(count, arguments);
  } catch (const CLI::Success& help) {
    parser.exit(help);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    Throw(ErrorKind::Argument, std::string(error.what()) + " (see --help)");
  }
  // It passes every test of a range.
  if (options.frameTime && std::isnan(*options.frameTime)) {
    Throw(ErrorKind::Argument, "--frame-time: not a number (see --help)");
  }
  return options;
}

}  // namespace ostrel::player
