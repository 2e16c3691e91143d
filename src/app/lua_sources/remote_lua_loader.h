#pragma once

#include <atomic>
#include <string>

#include "base/text.h"
#include "reflect/callback.h"

namespace ostrel::app {

/// Development scripts fetched one file at a time from a code server on the developer's machine.
/// Once installed it is the only source of scripts, for the rest of the process. Each module load
/// blocks the main thread.
///
/// The server addresses a file by its name alone, or by "Configs/" and its name for config
/// scripts: GET <serverURL>/?fileName=<name> answers with the raw file and its length.
class RemoteLuaLoader final : public Object {
  OSTREL_CLASS(RemoteLuaLoader, Object, "OstrelLua")

 public:
  /// Seconds that each attempt waits for the answer to start and for each pause of its body; a
  /// body slower than the floor of every web request fails it too. 0 is no bound. Since a module
  /// load blocks the main thread, a silent server holds it for five times this.
  static inline std::atomic<double> attemptTimeout = 30;

  /// Without trailing "/".
  std::string serverURL;

  /// Installs this source and calls `completed` at once.
  void Initialize(const std::string& serverURL, const Callback<void()>& completed);
  /// Nothing after five failed attempts.
  OptionalText OnLoadLuaImpl(const std::string& name) const;
};

}  // namespace ostrel::app
