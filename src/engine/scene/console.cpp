#include "engine/scene/console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

#include "base/clock.h"
#include "base/pattern.h"
#include "base/text.h"
#include "engine/math/color.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

/// How many different errors are kept track of for their repeats; past that, the one that came
/// longest ago is forgotten, and its next coming is written out again.
constexpr size_t kTrackedErrors = 64;

/// Colours as the common convention wants them: only on a terminal, and not when NO_COLOR is set.
bool UsesColours() {
  const char* refused = std::getenv("NO_COLOR");
  return isatty(STDERR_FILENO) && !(refused && *refused);
}

/// Seconds between repeats of an error that make them one run of repeats.
constexpr double kQuickSuccession = 1;

struct Seen {
  int64_t count = 0;
  double last = 0;
};

struct Output {
  std::mutex lock;
  std::map<int, Console::Listener> listeners;
  int lastId = 0;
  const bool isTerminal = UsesColours();
  const Pattern colorTag{"<color=([#\\w]+)>|</color>"};
  /// A line end that ends the entry, perhaps inside its last colour, would show as an empty line.
  const Pattern lastLineEnd{"[\\r\\n]+((?:</color>)*)$"};
  /// The time stamp that the log puts in front, which a repeat of an error does not share.
  const Pattern timeStamp{"^\\[\\d\\d:\\d\\d:\\d\\d \\d{3}\\] "};
  /// A line that holds only the log's level, as an error logged with its exception starts.
  const Pattern bareLevel{"^\\s*\\w+:\\s*$"};
  /// Each error by its text less the time stamp.
  std::unordered_map<std::string, Seen> errors;
  /// In their order, for the last word on them.
  std::vector<std::string> repeatedErrors;
};

Output& TheOutput() {
  static Output& output = *new Output;
  return output;
}

bool IsPowerOfTen(int64_t number) {
  while (number % 10 == 0) number /= 10;
  return number == 1;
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

std::string Decorated(Console::Level level, std::string_view entry) {
  Output& output = TheOutput();
  const std::string message = output.lastLineEnd.Replace(entry, "$1");
  if (output.isTerminal) return ForTerminal(level, message) + "\n";
  const char* label = level == Console::Level::Error     ? "[error] "
                      : level == Console::Level::Warning ? "[warning] "
                                                         : "";
  return fmt::format("{}{}\n", label, output.colorTag.Replace(message, ""));
}

/// The first line of an error that says more than its level, as a note on its repeats shows it.
std::string Headline(std::string_view error) {
  Output& output = TheOutput();
  const std::string text = output.timeStamp.Replace(output.colorTag.Replace(error, ""), "");
  for (const std::string_view line : SplitViews(text, "\n")) {
    if (!output.bareLevel.IsMatch(line)) return std::string(Trim(line));
  }
  return std::string(Trim(text.substr(0, text.find('\n'))));
}

std::string RepeatNote(std::string_view error, int64_t count, std::string_view when) {
  return fmt::format("(the error \"{}\" has come {} times{}; it is written out above)",
                     Headline(error), count, when);
}

/// Makes room for another error. Repeats of the forgotten one not yet summed up are summed up now.
void ForgetOldestError() {
  Output& output = TheOutput();
  const auto oldest = std::min_element(
      output.errors.begin(), output.errors.end(),
      [](const auto& one, const auto& other) { return one.second.last < other.second.last; });
  if (std::erase(output.repeatedErrors, oldest->first) > 0) {
    const std::string line = Decorated(Console::Level::Error,
                                       RepeatNote(oldest->first, oldest->second.count, " in all"));
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  output.errors.erase(oldest);
}

/// An error is written out once. Its repeats in quick succession, as an error of every frame
/// gives them, are only counted, with a note now and then and at the end, so that they do not
/// bury the rest; a repeat after a pause gets a note. Gives what to write.
std::optional<std::string> Repeating(Console::Level level, std::string_view message) {
  Output& output = TheOutput();
  if (level != Console::Level::Error) return std::nullopt;
  const double now = MonotonicSeconds();
  std::string key = output.timeStamp.Replace(message, "");
  const auto known = output.errors.find(key);
  if (known == output.errors.end()) {
    if (output.errors.size() >= kTrackedErrors) ForgetOldestError();
    output.errors.emplace(std::move(key), Seen{1, now});
    return std::nullopt;
  }
  Seen& seen = known->second;
  if (++seen.count == 2) output.repeatedErrors.push_back(known->first);
  const bool isAfterPause = now - std::exchange(seen.last, now) > kQuickSuccession;
  if (!isAfterPause && !IsPowerOfTen(seen.count)) return std::string();
  return Decorated(level, RepeatNote(known->first, seen.count, ""));
}

}  // namespace

void Console::Log(std::string_view message) { Write(Level::Plain, message); }
void Console::LogWarning(std::string_view message) { Write(Level::Warning, message); }
void Console::LogError(std::string_view message) { Write(Level::Error, message); }
void Console::LogException(const std::exception& error) { LogError(FullText(error)); }

void Console::Write(Level level, std::string_view message) {
  Output& output = TheOutput();
  const std::lock_guard lock(output.lock);
  const std::optional<std::string> repeat = Repeating(level, message);
  const std::string line = repeat ? *repeat : Decorated(level, message);
  std::fwrite(line.data(), 1, line.size(), stderr);
  for (const auto& [id, listener] : output.listeners) listener(level, message);
}

void Console::SumUpRepeats() {
  Output& output = TheOutput();
  const std::lock_guard lock(output.lock);
  for (const std::string& error : std::exchange(output.repeatedErrors, {})) {
    const int64_t count = std::exchange(output.errors.at(error).count, 1);
    const std::string line = Decorated(Level::Error, RepeatNote(error, count, " in all"));
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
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
