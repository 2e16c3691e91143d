#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/temp_folder.h"

namespace ostrel::kit {

/// The running program, to be started again as a child: it holds under an emulator too.
std::string ThisProgram();

/// Stops this whole process, its servers and readers alike, for `seconds` from `after` seconds on,
/// as a phone does with a game sent to the background; gives the child that does it, which the
/// caller waits for.
pid_t StopThisProcessSoon(double after, double seconds);

/// Another program, with its output kept. One that still runs when this object dies is killed.
/// A program of a cross build runs under the emulator that OSTREL_EMULATOR names.
class ChildProcess {
 public:
  /// The first word is "ostrel-player" or "ostrel-pack" of this build, ThisProgram(), or any other
  /// program. Each "NAME=VALUE" of `environment` is set for the child alone.
  explicit ChildProcess(std::vector<std::string> command,
                        const std::vector<std::string>& environment = {});
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  /// Its exit status, or 128 plus the signal that ended it. After that many seconds it is killed.
  int Wait(double limit = 240);
  bool IsRunning();
  void Signal(int signal);

  /// What it has written so far.
  std::string Output() const;
  std::string Errors() const;
  /// False when it ends, or the time is up, before either stream holds the text.
  [[nodiscard]] bool WaitForText(std::string_view text, double limit = 120);

 private:
  TempFolder streams_;
  pid_t pid_ = 0;
  std::optional<int> status_;
};

/// The real nginx, serving a folder on a free loopback port.
class NginxServer {
 public:
  explicit NginxServer(const std::string& folder);

  /// Such as "http://127.0.0.1:41234", followed by the path.
  std::string Url(std::string_view path = {}) const;

 private:
  TempFolder home_;
  int port_;
  std::optional<ChildProcess> process_;
};

}  // namespace ostrel::kit
