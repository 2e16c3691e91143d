#include "engine/scene/console.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "base/pattern.h"
#include "base/text.h"
#include "engine/math/color.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

struct Output {
  std::mutex lock;
  std::map<int, Console::Listener> listeners;
  int lastId = 0;
  const bool isTerminal = isatty(STDERR_FILENO);
  const Pattern colorTag{"<color=([#\\w]+)>|</color>"};
};

Output& TheOutput() {
  static Output& output = *new Output;
  return output;
}

std::string ForTerminal(Console::Level level, std::string_view message) {
  const std::string plain = level == Console::Level::Error     ? "\x1b[31m"
                            : level == Console::Level::Warning ? "\x1b[33m"
                                                               : "\x1b[39m";
  const std::string text = TheOutput().colorTag.Replace(message, [&](const Pattern::Match& tag) {
    const std::optional<Color> color = Color::TryParse(tag.groups[1]);
    if (!color) return plain;
    const Color32 bytes = Color32::Of(*color);
    return fmt::format("\x1b[38;2;{};{};{}m", bytes.r, bytes.g, bytes.b);
  });
  return plain + text + "\x1b[0m";
}

}  // namespace

void Console::Log(std::string_view message) { Write(Level::Plain, message); }
void Console::LogWarning(std::string_view message) { Write(Level::Warning, message); }
void Console::LogError(std::string_view message) { Write(Level::Error, message); }
void Console::LogException(const std::exception& error) { LogError(FullText(error)); }

void Console::Write(Level level, std::string_view message) {
  Output& output = TheOutput();
  const char* label = level == Level::Error     ? "[error] "
                      : level == Level::Warning ? "[warning] "
                                                : "";
  const std::string line = output.isTerminal ? ForTerminal(level, message) + "\n"
                                             : fmt::format("{}{}\n", label, message);
  const std::lock_guard lock(output.lock);
  std::fwrite(line.data(), 1, line.size(), stderr);
  for (const auto& [id, listener] : output.listeners) listener(level, message);
}

int Console::AddListener(Listener listener) {
  Output& output = TheOutput();
  const std::lock_guard lock(output.lock);
  output.listeners.emplace(++output.lastId, std::move(listener));
  return output.lastId;
}

void Console::RemoveListener(int id) {
  const std::lock_guard lock(TheOutput().lock);
  TheOutput().listeners.erase(id);
}

void Console::Describe(TypeBuilder<Console>& type) {
  type.StaticMethod("Log", [](const Value& message) { Log(message.ToText()); })
      .StaticMethod("LogWarning", [](const Value& message) { LogWarning(message.ToText()); })
      .StaticMethod("LogError", [](const Value& message) { LogError(message.ToText()); });
}

}  // namespace ostrel::engine
