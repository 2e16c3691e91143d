/*
 * Stamps each message with the current time, colours it by level and writes it to the engine's
 * console. Debug and Info share the plain console call and differ only in colour, while warnings
 * and errors have their own calls.
 */
#include "core/log/stagehost_logger.h"

#include "base/clock.h"
#include "base/text.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::core {

void StagehostLogger::Debug(const std::string& message) { Console::Log(GetColorLog(message, 0)); }

void StagehostLogger::Info(const std::string& message) { Console::Log(GetColorLog(message, 1)); }

void StagehostLogger::Warning(const std::string& message) {
  Console::LogWarning(GetColorLog(message, 2));
}

void StagehostLogger::Error(const std::string& message) {
  Console::LogError(GetColorLog(message, 3));
}

std::string StagehostLogger::GetColorLog(std::string_view message, int level) {
  const std::string time = DateTime::Now().Format("HH:mm:ss fff");
  const std::string_view color = At(LOG_COLOR_LEVEL, level);
  const size_t lineEnd = message.find('\n');
  if (lineEnd == std::string_view::npos) return fmt::format(LOG_COLOR_KEY, time, color, message);
  // The closing tag goes in before the first line break, and the break stays with the rest, so a
  // stack text below keeps its layout.
  return fmt::format(LOG_COLOR_KEY_HEAD, time, color)
      .append(message.substr(0, lineEnd))
      .append(LOG_COLOR_KEY_TAIL)
      .append(message.substr(lineEnd));
}

void StagehostLogger::Describe(TypeBuilder<StagehostLogger>& type) {
  type.Constructor<>().Implements<ILogger>();
}

}  // namespace ostrel::core
