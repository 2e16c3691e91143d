#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::packages {

/// Builds the indented text of the package manager's debug information. Each level is two
/// spaces; the text begins with a line feed.
class DebugInfoCollector {
 public:
  /// Continues the line of this level, or starts one.
  void Write(std::string_view text);
  /// Always starts a line.
  void WriteLine(std::string_view text);
  void IncIndentLevel();
  void DecIndentLevel();

  std::string ToString() const { return stringBuilder; }

 private:
  void StartLine();

  std::string stringBuilder;
  uint32_t indentLevel = 0;
  std::vector<bool> indentWriteFlag{false};
};

}  // namespace ostrel::packages
