#include "kit/child_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/engine.h"

namespace ostrel::kit {
namespace {

template <class Condition>
bool Poll(double limit, Condition condition) {
  for (const double end = MonotonicSeconds() + limit; !condition();) {
    if (MonotonicSeconds() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int FreePort() {
  sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  socklen_t size = sizeof address;
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool found = bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  close(probe);
  if (!found) Throw(ErrorKind::Network, "no loopback port is free");
  return ntohs(address.sin_port);
}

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

ChildProcess::ChildProcess(std::vector<std::string> command) {
  if (command[0].starts_with("ostrel-")) command[0] = FindBesideProgram(command[0]);
  std::vector<char*> words;
  for (std::string& word : command) words.push_back(word.data());
  words.push_back(nullptr);

  const std::string output = streams_.Write("output", "");
  const std::string errors = streams_.Write("errors", "");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY, 0);
  const int failure = posix_spawnp(&pid_, words[0], &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure) Throw(ErrorKind::Io, "cannot start \"" + command[0] + "\"");
}

ChildProcess::~ChildProcess() { Wait(0); }

bool ChildProcess::IsRunning() {
  if (int status = 0; !status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return !status_;
}

void ChildProcess::Signal(int signal) {
  if (IsRunning()) kill(pid_, signal);
}

int ChildProcess::Wait(double limit) {
  while (!Poll(limit, [this] { return !IsRunning(); })) Signal(SIGKILL);
  return *status_;
}

std::string ChildProcess::Output() const { return files::ReadBytes(streams_.Path("output")); }
std::string ChildProcess::Errors() const { return files::ReadBytes(streams_.Path("errors")); }

bool ChildProcess::WaitForText(std::string_view text, double limit) {
  const auto written = [&] { return Contains(Output(), text) || Contains(Errors(), text); };
  Poll(limit, [&] { return !IsRunning() || written(); });
  return written();
}

NginxServer::NginxServer(const std::string& folder) : port_(FreePort()) {
  const std::string program = FindBesideProgram("nginx/usr/sbin/nginx");
  if (program.empty()) Throw(ErrorKind::Io, "nginx is missing; ./dev test unpacks it");
  const std::string settings =
      home_.Write("nginx.conf", fmt::format(kNginxSettings, port_, folder));
  process_.emplace(
      std::vector<std::string>{program, "-p", home_.Path(), "-c", settings, "-e", "stderr"});

  // It writes this file once it listens.
  Poll(60, [&] { return !process_->IsRunning() || files::Exists(home_.Path("nginx.pid")); });
  if (!process_->IsRunning()) Throw(ErrorKind::Io, "nginx has ended: " + process_->Errors());
}

std::string NginxServer::Url(std::string_view path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

}  // namespace ostrel::kit
