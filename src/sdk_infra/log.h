#pragma once

#include <atomic>
#include <exception>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::sdk_infra {
namespace tovin_space {

/// The SDK's own logger, for any thread. Every level goes to the console's plain channel, and all
/// but Error obey the switch. It never throws.
class Log {
 public:
  enum class LogType { Info, Trace, Warn, Error, Fatal };
  enum class LogDevice { Console, File, ConsoleAndFile };

  /// A text, or an error, which is written as it is: without tag, time or colour, and to no file.
  struct Entry {
    Entry(std::string_view text) : text(text) {}
    Entry(const std::string& text) : text(text) {}
    Entry(const char* text) : text(text) {}
    Entry(const std::exception& error) : error(&error) {}

    std::string_view text;
    const std::exception* error = nullptr;
  };

  static constexpr std::string_view TOVIN_SDK_TAG = "TovinSDKLog:";

  static void i(Entry log, LogDevice to = LogDevice::Console) { Write(log, LogType::Info, to); }
  static void t(Entry log, LogDevice to = LogDevice::Console) { Write(log, LogType::Trace, to); }
  static void w(Entry log, LogDevice to = LogDevice::Console) { Write(log, LogType::Warn, to); }
  static void e(Entry log, LogDevice to = LogDevice::Console) { Write(log, LogType::Error, to); }
  static void f(Entry log, LogDevice to = LogDevice::Console) { Write(log, LogType::Fatal, to); }
  static void EnableLog(bool flag) { enable = flag; }

  /// The file of this hour, below the game folder.
  static std::string LogFilePath();

 private:
  static void Write(Entry log, LogType type, LogDevice device);

  static inline std::atomic<bool> enable = false;
};

}  // namespace tovin_space

/// Tells it from the core library's Log.
using SdkLog = tovin_space::Log;

/// An address or a JSON text, fit for the log: the values of "tovin_token", "login_token" and
/// "token" are masked, and so are the ID, the name and the signature of a real-name address.
std::string MaskSecrets(std::string_view text);

}  // namespace ostrel::sdk_infra
