#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <exception>
#include <string>

#include "core/names.h"
#include "reflect/value.h"

namespace ostrel::core {

/// Where log lines go. They come with their level's prefix, and from any thread.
class ILogger {
  OSTREL_INTERFACE(ILogger, "Ostrel.Log")

 public:
  virtual void Debug(const std::string& message) = 0;
  virtual void Info(const std::string& message) = 0;
  virtual void Warning(const std::string& message) = 0;
  virtual void Error(const std::string& message) = 0;
};

/// The log, for any thread. A line is its parts (whatever a Value takes) joined by ",". Below the
/// level a call costs one test.
///
///     Log::Info("loaded", path, count);
///     Log::Error(error, "while loading", path);
class Log {
  OSTREL_STATIC_CLASS(Log, "Ostrel.Log")

 public:
  static constexpr uint32_t levelMaskDebug = 1;
  static constexpr uint32_t levelMaskInfo = 2;
  static constexpr uint32_t levelMaskWarning = 4;
  static constexpr uint32_t levelMaskError = 8;

  /// Each is a mask that includes the more severe levels.
  enum class LogLevel : uint32_t {
    All = 0xFFFFFFFF,
    Debug = 15,
    Info = 14,
    Warning = 12,
    Error = 8,
    Off = 0,
  };
  OSTREL_NESTED_ENUM(LogLevel, "Ostrel.Log.Log", All, Debug, Info, Warning, Error, Off)

  static inline std::atomic<LogLevel> LEVEL{LogLevel::All};
  /// Adds the caller's script stack to lines that carry no exception.
  static inline std::atomic<bool> IS_TRACE{false};
  /// A failed Assert throws instead of logging.
  static inline std::atomic<bool> IS_ASSERT_EXCEPTION{false};

  /// A sink of the same class as the installed one is ignored. None brings the console back.
  static void Init(Ref<ILogger> logger);
  static void InitConsoleLogger();

  template <class... Parts>
  static void Debug(const Parts&... parts) {
    WriteParts(levelMaskDebug, nullptr, parts...);
  }
  template <class... Parts>
  static void Info(const Parts&... parts) {
    WriteParts(levelMaskInfo, nullptr, parts...);
  }
  template <class... Parts>
  static void Warning(const Parts&... parts) {
    WriteParts(levelMaskWarning, nullptr, parts...);
  }
  template <std::derived_from<std::exception> E, class... Parts>
  static void Warning(const E& ex, const Parts&... parts) {
    WriteParts(levelMaskWarning, &ex, parts...);
  }
  template <class... Parts>
  static void Error(const Parts&... parts) {
    WriteParts(levelMaskError, nullptr, parts...);
  }
  template <std::derived_from<std::exception> E, class... Parts>
  static void Error(const E& ex, const Parts&... parts) {
    WriteParts(levelMaskError, &ex, parts...);
  }
  template <class Message, std::derived_from<std::exception> E>
  static void Error(const Message& message, const E& ex) {
    WriteParts(levelMaskError, &ex, message);
  }

  static void Assert(bool b, const Value& info = {});

  // A module passes its own level, which counts together with the global one.
  static bool IsDebug(LogLevel lv = LogLevel::All) { return Passes(levelMaskDebug, lv); }
  static bool IsInfo(LogLevel lv = LogLevel::All) { return Passes(levelMaskInfo, lv); }
  static bool IsWarning(LogLevel lv = LogLevel::All) { return Passes(levelMaskWarning, lv); }
  static bool IsError(LogLevel lv = LogLevel::All) { return Passes(levelMaskError, lv); }

  /// For parts that are boxed already; `levelMask` is one of the four bits.
  static void Write(uint32_t levelMask, Args parts, const std::exception* ex = nullptr);

 private:
  static bool Passes(uint32_t levelMask, LogLevel lv = LogLevel::All) {
    return levelMask & static_cast<uint32_t>(lv) &
           static_cast<uint32_t>(LEVEL.load(std::memory_order_relaxed));
  }

  template <class... Parts>
  static void WriteParts(uint32_t levelMask, const std::exception* ex, const Parts&... parts) {
    if (Passes(levelMask))
      Write(levelMask, std::array<Value, sizeof...(Parts)>{Value(parts)...}, ex);
  }
};

}  // namespace ostrel::core
