#include "kit/temp_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/files.h"

namespace ostrel::kit {
namespace {

/// Set to the shared folder in every process below the one that removes it.
constexpr char kSharedVariable[] = "OSTREL_TEST_TEMP";

pid_t program = 0;

void PassOn(int signal) { kill(program, signal); }

}  // namespace

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX") {
  if (!::mkdtemp(path_.data())) Throw(ErrorKind::Io, "cannot create " + path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Path(std::string_view relative) const {
  return path::Combine(path_, relative);
}

std::string TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  std::string file = Path(relative);
  files::CreateFolderOf(file);
  files::Write(file, bytes);
  return file;
}

void KeepTemporaryFilesInOneFolder() {
  if (const char* shared = std::getenv(kSharedVariable); shared && *shared) return;
  std::string folder = std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    std::perror(folder.c_str());
    std::exit(1);
  }
  setenv(kSharedVariable, folder.c_str(), 1);
  setenv("TMPDIR", folder.c_str(), 1);
  std::fflush(nullptr);
  program = fork();
  if (program == 0) return;
  if (program < 0) {
    std::perror("fork");
    std::exit(1);
  }

  // An interrupt from the terminal reaches the whole group, the program too, and it quits as it
  // chooses; a termination meant for this process is meant for the program.
  std::signal(SIGINT, SIG_IGN);
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, &PassOn);
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace ostrel::kit
