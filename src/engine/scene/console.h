#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

/// The engine's console, on standard error. Colour tags become colours on a terminal and are
/// dropped otherwise. Repeats of an error in quick succession are written as a count.
/// Entries are written whole, from any thread; listeners get each one as it was given.
class Console {
  OSTREL_STATIC_CLASS(Console, "Stagehost")

 public:
  enum class Level { Plain, Warning, Error };
  OSTREL_NESTED_ENUM(Level, "Stagehost.Console", Plain, Warning, Error)

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  /// An error entry with the FullText of the exception.
  static void LogException(const std::exception& error);
  static void Write(Level level, std::string_view message);
  /// Writes how often each repeated error has come since the last call; the engine's shutdown does.
  static void SumUpRepeats();

  /// A listener is called on the thread that writes, one entry at a time, and must not write.
  using Listener = std::function<void(Level level, std::string_view message)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
};

/// Runs the action and logs the error that it lets out, if any. Returns whether it ran through.
template <class Action>
bool Guarded(Action&& action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    Console::LogException(error);
    return false;
  }
}

}  // namespace ostrel::engine
