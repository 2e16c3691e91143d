/*
 * Limits where the process may change files and keeps the current step's text ready for a crash.
 * The constructor confines the process, enters a fresh working folder and installs the handlers.
 * AnnounceStep stores the text and restarts a 60-second alarm, so that a hang ends in SIGALRM,
 * whose handler prints the step just as a crash does.
 */
#include "sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/scope_exit.h"

namespace ostrel::app {
namespace {

// Rights that are not listed, such as reading files, stay as they were.
constexpr uint64_t kChanges = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                              LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                              LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SYM |
                              LANDLOCK_ACCESS_FS_REFER;

bool AllowChangesOnlyBelow(const std::string& folder) {
  const landlock_ruleset_attr handled{.handled_access_fs = kChanges};
  const int rules =
      static_cast<int>(syscall(SYS_landlock_create_ruleset, &handled, sizeof handled, 0));
  if (rules < 0) return false;
  const landlock_path_beneath_attr allowed{kChanges, open(folder.c_str(), O_PATH | O_CLOEXEC)};
  const ScopeExit closeBoth([&] {
    close(allowed.parent_fd);
    close(rules);
  });
  // Order matters: without CAP_SYS_ADMIN the kernel refuses the restriction unless no_new_privs is
  // already set.
  return syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &allowed, 0) == 0 &&
         prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_landlock_restrict_self, rules, 0) == 0;
}

// A confined process could not remove this folder, so all runs share it.
bool ConfineToTempFolders() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ostrel-sandbox-" + std::to_string(getuid()));
  std::filesystem::create_directories(folder);
  setenv("TMPDIR", folder.c_str(), 1);
  return AllowChangesOnlyBelow(folder);
}

char lastStep[512];

void PrintLastStep() { std::ignore = write(STDERR_FILENO, lastStep, std::strlen(lastStep)); }

void OnFatalSignal(int signal) {
  PrintLastStep();
  // Restoring the default action first lets the raised signal end the process instead of entering
  // this handler again.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

// isConfined_ is declared before workingFolder_, so TMPDIR is set and the restriction is in force
// before the working folder is made.
Sandbox::Sandbox() : isConfined_(ConfineToTempFolders()) {
  std::filesystem::current_path(workingFolder_.Path());
  for (const int signal : {SIGABRT, SIGALRM}) std::signal(signal, &OnFatalSignal);
#if __has_feature(address_sanitizer)
  __sanitizer_set_death_callback(&PrintLastStep);
#else
  for (const int signal : {SIGSEGV, SIGFPE}) std::signal(signal, &OnFatalSignal);
#endif
}

void AnnounceStep(const std::string& text) {
  // The prefix takes 11 characters, the text at most 480, and the newline and terminator 2, which
  // makes 493 of the 512 bytes. A long text therefore never cuts off the newline.
  std::snprintf(lastStep, sizeof lastStep, "Last step: %.480s\n", text.c_str());
  alarm(60);
}

}  // namespace ostrel::app
