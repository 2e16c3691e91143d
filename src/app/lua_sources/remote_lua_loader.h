#pragma once

#include <atomic>
#include <string>

#include "base/http.h"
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
  /// The bounds of each attempt. Lua sees `attemptTimeout`, the seconds that bound the wait for
  /// the answer, each pause of the body and the whole attempt, whatever the server sends; a body
  /// slower than the shared floor fails sooner, and a large file has the time that its declared
  /// length takes at the floor. 0 is no bound. Since a module load blocks the main thread, a server
  /// holds it for at most five times the longer of the two.
  static inline SharedHttpBounds Bounds{HttpBounds::OneTimeout(30)};
  static double GetAttemptTimeout() { return Bounds.Get().deadline; }
  static void SetAttemptTimeout(double seconds);

  /// Without trailing "/".
  std::string serverURL;

  /// Installs this source and calls `completed` at once.
  void Initialize(const std::string& serverURL, const Callback<void()>& completed);
  /// Nothing after five failed attempts.
  OptionalText OnLoadLuaImpl(const std::string& name) const;
};

}  // namespace ostrel::app
