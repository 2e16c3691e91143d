#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::player {

/// The exit statuses, which --help gives too.
constexpr int kRunPassed = 0;
/// A script error reached the host, the launch failed, or the replay or the last picture did.
constexpr int kRunFailed = 1;
/// Bad usage or a game folder that cannot be used, said in one line before anything runs.
constexpr int kBadUsage = 2;
/// Plus the signal's number: SIGINT or SIGTERM came before the replay's end.
constexpr int kRunSignalled = 128;

struct Options {
  std::string gameFolder;
  bool headless = false;
  std::optional<int64_t> frames;
  std::optional<double> frameTime;
  std::string dataFolder;
  /// Each is "Class.field=value".
  std::vector<std::string> overrides;
  bool standIn = false;
  std::string inputFile;
  std::string screenshotFile;
};

/// Gives nothing once it has printed the help. Bad usage is an Argument error.
std::optional<Options> ParseOptions(int count, char** arguments);

}  // namespace ostrel::player
