/*
 * Turns the player's command line into an Options value. ParseOptions binds each flag to a field,
 * and the validators refuse numbers out of range while parsing. Help ends in an empty result, and
 * a parse error becomes an Argument error for the caller to report.
 */
#include "player/options.h"

#include <CLI/CLI.hpp>

#include "base/error.h"
#include "base/number.h"
#include "base/text.h"

namespace ostrel::player {
namespace {

/// The most frames that --frames takes: about 19 days at 60 frames a second.
constexpr int64_t kMostFrames = 100'000'000;

/// CLI11's own checks would show a range that no one can read.
CLI::Validator WholeFrames() {
  // CLI11 takes an empty string as a pass and other text as the error message. Both limits are
  // allowed: 0 and 100000000 pass, while -1, 100000001 and text that is not a whole number fail.
  return {[](const std::string& text) -> std::string {
            const std::optional<int64_t> frames = TryParse<int64_t>(text);
            return frames && *frames >= 0 && *frames <= kMostFrames
                       ? ""
                       : fmt::format("{} is not a count of frames from 0 to {}, such as 60", text,
                                     kMostFrames);
          },
          "N"};
}

CLI::Validator Seconds() {
  return {[](const std::string& text) -> std::string {
            const std::optional<double> seconds = TryParse<double>(text);
            // The comparisons are written so that a NaN would fail them too. Zero is allowed, as
            // is 3600.
            return seconds && *seconds >= 0 && *seconds <= 3600
                       ? ""
                       : text + " is not a number of seconds from 0 to 3600, such as 0.02";
          },
          "SECONDS"};
}

constexpr const char* kExitStatus = R"(Exit status:
  0    the game quit (after --frames, a quit of its own, or SIGINT or SIGTERM with no input replay
       or after its end) and nothing failed
  1    the run failed: a script error reached the host, the launch failed, the input replay failed
       or --frames or the game's own quit cut it short, or the last picture failed; the last
       lines of standard error say which, and give the first error
  2    bad usage or a game folder that cannot be used, said in one line before the game starts
  130  SIGINT came before the input replay's end (143 for SIGTERM): a cancelled replay fails
)";

}  // namespace

std::optional<Options> ParseOptions(int count, char** arguments) {
  Options options;
  CLI::App parser("Runs an Ostrel game.", "ostrel-player");
  parser.footer(kExitStatus);
  parser.add_option("GAME_DIR", options.gameFolder, "The folder that holds game.json")->required();
  parser.add_flag("--headless", options.headless,
                  "No window or sound device; draws only when a picture is asked for");
  // The field is optional, so "--frames 0" stays distinct from leaving the flag out, which sets no
  // limit.
  parser.add_option("--frames", options.frames, "Quit after N frames")
      ->option_text("N")
      ->check(WholeFrames());
  parser.add_option("--frame-time", options.frameTime, "Every frame lasts exactly this long")
      ->option_text("SECONDS")
      ->check(Seconds());
  parser
      .add_option("--data", options.dataFolder,
                  "The persistent data folder; by default the game's packageId names one in "
                  "~/.local/share")
      ->option_text("DIR");
  // Each --set takes a single value, so a GAME_DIR after it is not read as one more override.
  // Several overrides need the flag repeated, and they keep their order.
  parser
      .add_option("--set", options.overrides,
                  "Override a field of the launcher or of a launch record; repeatable")
      ->option_text("Class.field=V")
      ->allow_extra_args(false);
  parser.add_flag("--stand-in", options.standIn,
                  "Serve the publisher, account, content and game servers in-process on loopback");
  parser.add_option("--input", options.inputFile, "Replay input from a file")->option_text("FILE");
  parser
      .add_option("--screenshot", options.screenshotFile,
                  "Write the last frame as a PNG; a relative FILE lies in the data folder")
      ->option_text("FILE");

  try {
    // The fields were bound by reference, so the parse fills options directly.
    parser.parse(count, arguments);
  } catch (const CLI::Success& help) {
    // Success is itself a ParseError, so this handler has to come before the other, or a request
    // for help would be reported as bad usage. The exit call prints the help.
    parser.exit(help);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    Throw(ErrorKind::Argument, std::string(error.what()) + " (see --help)");
  }
  return options;
}

}  // namespace ostrel::player
