/*
 * Sets the player's start, up to one drawn frame, against a program that only opens a window, in
 * time and in peak memory.
 */
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/figure.h"
#include "kit/temp_folder.h"

namespace ostrel {
namespace {

/// Gives its peak memory.
double RunToEnd(std::vector<std::string> command) {
  std::vector<char*> arguments;
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  int status = -1;
  rusage usage{};
  // posix_spawn does not search PATH. If it fails, status keeps its -1 and the expectation below
  // reports it.
  if (posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) == 0) {
    wait4(child, &status, 0, &usage);
  }
  EXPECT_EQ(status, 0) << command[0];
  return static_cast<double>(usage.ru_maxrss);
}

TEST(StartupBench, ToTheFirstDrawnFrame) {
  // The last argument, 0, keeps a video driver that is already set.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const kit::TempFolder data;
  const auto player = [&] {
    return RunToEnd(
        {PLAYER_PROGRAM, HELLO_GAME, "--stand-in", "--frames", "1", "--data", data.Path("hello")});
  };
  const auto bare = [] { return RunToEnd({BARE_WINDOW_PROGRAM}); };
  // Wall time, because the work happens in child processes, whose processor time this thread's
  // clock leaves out.
  bench::Compare("start to first frame / a bare window", 1.5, player, bare, bench::Clock::Wall);
  bench::Report("peak memory / a bare window", player() / bare(), 1.4);
}

}  // namespace
}  // namespace ostrel
