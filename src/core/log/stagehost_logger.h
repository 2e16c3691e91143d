#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/log/log.h"

namespace ostrel::core {

/// The default sink: the engine's console, with the time and a colour for each level.
class StagehostLogger : public Object, public ILogger {
  OSTREL_CLASS(StagehostLogger, Object, "Ostrel.Log")

 public:
  static constexpr std::string_view LOG_COLOR_KEY = "[{0}] <color=#{1}>{2}</color>";
  static constexpr std::string_view LOG_COLOR_KEY_HEAD = "[{0}] <color=#{1}>";
  static constexpr std::string_view LOG_COLOR_KEY_TAIL = "</color>";
  static constexpr std::array<std::string_view, 4> LOG_COLOR_LEVEL{"949494", "5FA1E3", "D8C10B",
                                                                   "E53D3D"};

  void Debug(const std::string& message) override;
  void Info(const std::string& message) override;
  void Warning(const std::string& message) override;
  void Error(const std::string& message) override;

  /// Only the first line is coloured. Levels run from 0 for debug to 3 for error.
  static std::string GetColorLog(std::string_view message, int level);
};

}  // namespace ostrel::core
