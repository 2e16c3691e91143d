#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::player {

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
