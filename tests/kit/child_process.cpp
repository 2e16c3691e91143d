/*
 * Runs other programs for tests and keeps their output in files, so that a child never blocks on a
 * full pipe and its text can be read at any time. All waiting goes through one polling loop with a
 * time limit. A child's exit status is collected once and kept, and the other calls rely on that
 * record. The nginx server is such a child with a settings file of its own.
 */
#include "kit/child_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/engine.h"

namespace ostrel::kit {
namespace {

// The condition is checked before the clock, so even a limit of 0 tests it at least once.
template <class Condition>
bool Poll(double limit, Condition condition) {
  for (const double end = MonotonicSeconds() + limit; !condition();) {
    if (MonotonicSeconds() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int FreePort() {
  // Port 0 lets the kernel choose, and getsockname reads the choice back into the same address.
  // The probe is closed so that the server can bind the port.
  sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  socklen_t size = sizeof address;
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool found = bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  close(probe);
  if (!found) Throw(ErrorKind::Network, "no loopback port is free");
  return ntohs(address.sin_port);
}

/// The machine that an ELF program is built for, or 0 for any other file.
int MachineOf(const std::string& program) {
  // The machine field of an ELF header is in bytes 18 and 19, so 20 bytes are enough.
  unsigned char header[20] = {};
  const int file = open(program.c_str(), O_RDONLY | O_CLOEXEC);
  const bool read = file >= 0 && ::read(file, header, sizeof header) == sizeof header;
  if (file >= 0) close(file);
  // The literal is split because "\x7fE" would read the E as another hex digit.
  if (!read || std::string_view(reinterpret_cast<char*>(header), 4) !=
                   "\x7f"
                   "ELF")
    return 0;
  // The low byte comes first: 0x3E, 0x00 gives 62.
  return header[18] | header[19] << 8;
}

/// Programs of this build are of the machine that it is built for, which an emulator runs.
void PutUnderEmulator(std::vector<std::string>& command) {
  static const char* const emulator = std::getenv("OSTREL_EMULATOR");
  static const int machine = MachineOf(ThisProgram());
  // A bare name has no path to inspect and runs directly, as does a program for another machine.
  if (emulator && *emulator && Contains(command[0], "/") && MachineOf(command[0]) == machine) {
    command.insert(command.begin(), emulator);
  }
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view name = std::string_view(*entry).substr(0, std::strcspn(*entry, "="));
    // The "=" must follow right after the name. With the setting PATHEXT=x, the inherited PATH
    // stays, because the character after "PATH" is "E".
    const bool replaced = std::ranges::any_of(settings, [&](const std::string& setting) {
      return setting.starts_with(name) && setting.size() > name.size() &&
             setting[name.size()] == '=';
    });
    if (!replaced) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// The pointers borrow the strings' memory, so the vector must outlive them and stay unchanged. The
// closing null marks the end of the list for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Doubled braces come out of fmt::format as single ones. Without daemon and master process, nginx
// stays the very process that was started, so its pid and signals are those of the child.
constexpr std::string_view kNginxSettings = R"(
daemon off;
master_process off;
pid nginx.pid;
events {{}}
http {{
  access_log off;
  client_body_temp_path .; proxy_temp_path .; fastcgi_temp_path .;
  uwsgi_temp_path .; scgi_temp_path .;
  server {{ listen 127.0.0.1:{}; root "{}"; }}
}}
)";

}  // namespace

std::string ThisProgram() {
  // Not "/proc/self/exe" itself: a child under an emulator would take that for the emulator. Read
  // from inside a user-mode emulator, the link names the emulated program.
  char program[4096] = {};
  // readlink adds no terminator; the zeroed buffer and the spare last byte supply it.
  if (readlink("/proc/self/exe", program, sizeof program - 1) < 0) {
    Throw(ErrorKind::Io, "cannot find the running program");
  }
  return program;
}

ChildProcess::ChildProcess(std::vector<std::string> command,
                           const std::vector<std::string>& environment) {
  // The lookup comes first, because the emulator is chosen by the path it gives. The pointers are
  // taken last, after the command has its final words.
  if (command[0].starts_with("ostrel-")) command[0] = FindBesideProgram(command[0]);
  PutUnderEmulator(command);
  std::vector<std::string> variables = EnvironmentWith(environment);
  const std::vector<char*> words = Pointers(command);
  const std::vector<char*> settings = Pointers(variables);

  // The files must exist before the start, since the child opens them without O_CREAT.
  const std::string output = streams_.Write("output", "");
  const std::string errors = streams_.Write("errors", "");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY, 0);
  const int failure =
      posix_spawnp(&pid_, words[0], &actions, nullptr, words.data(), settings.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error code instead of setting errno.
  if (failure) Throw(ErrorKind::Io, "cannot start \"" + command[0] + "\"");
}

// A limit of 0 kills a child that still runs and also collects its status, so no zombie remains.
ChildProcess::~ChildProcess() { Wait(0); }

bool ChildProcess::IsRunning() {
  // waitpid gives the status of an ended child only once, so it is stored, and later calls do not
  // ask again.
  if (int status = 0; !status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return !status_;
}

void ChildProcess::Signal(int signal) {
  // Until its status is collected, the pid cannot pass to another process, so this check keeps the
  // signal from reaching a stranger.
  if (IsRunning()) kill(pid_, signal);
}

// After each limit that runs out, the child gets SIGKILL and the wait begins again, so status_ is
// set when the loop ends. A child killed this way gives 128 + 9 = 137.
int ChildProcess::Wait(double limit) {
  while (!Poll(limit, [this] { return !IsRunning(); })) Signal(SIGKILL);
  return *status_;
}

std::string ChildProcess::Output() const { return files::ReadBytes(streams_.Path("output")); }
std::string ChildProcess::Errors() const { return files::ReadBytes(streams_.Path("errors")); }

bool ChildProcess::WaitForText(std::string_view text, double limit) {
  const auto written = [&] { return Contains(Output(), text) || Contains(Errors(), text); };
  Poll(limit, [&] { return !IsRunning() || written(); });
  // The text is looked for once more, as the child may have written it just before it ended.
  return written();
}

NginxServer::NginxServer(const std::string& folder) : port_(FreePort()) {
  const std::string program = FindBesideProgram("nginx/usr/sbin/nginx");
  if (program.empty()) Throw(ErrorKind::Io, "nginx is missing; ./dev test unpacks it");
  const std::string settings =
      home_.Write("nginx.conf", fmt::format(kNginxSettings, port_, folder));
  // The process starts only now because it needs the port and the settings file. As the last
  // member it is also destroyed first, before its home folder. Error messages go to stderr so that
  // the exception below can quote them.
  process_.emplace(
      std::vector<std::string>{program, "-p", home_.Path(), "-c", settings, "-e", "stderr"});

  // It writes this file once it listens.
  Poll(60, [&] { return !process_->IsRunning() || files::Exists(home_.Path("nginx.pid")); });
  if (!process_->IsRunning()) Throw(ErrorKind::Io, "nginx has ended: " + process_->Errors());
}

std::string NginxServer::Url(std::string_view path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

pid_t StopThisProcessSoon(double after, double seconds) {
  const pid_t parent = getpid();
  // A stopped process cannot wake itself, so a child does both. After the fork it keeps to plain
  // system calls, as other threads of the parent may have held locks, and leaves by _exit to skip
  // the parent's exit handlers.
  const pid_t child = fork();
  if (child != 0) return child;
  const auto pause = [](double length) {
    const auto whole = static_cast<time_t>(length);
    // A length of 1.25 becomes 1 second and 250000000 nanoseconds, as the second field must stay
    // below one second.
    const timespec span{whole, static_cast<long>((length - static_cast<double>(whole)) * 1e9)};
    nanosleep(&span, nullptr);
  };
  pause(after);
  kill(parent, SIGSTOP);
  pause(seconds);
  kill(parent, SIGCONT);
  _exit(0);
}

}  // namespace ostrel::kit
