#include "engine/scene/console.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"
#include "base/text.h"
#include "kit/temp_folder.h"

namespace ostrel::engine {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// Standard error, as the console finds it at its first entry: a terminal or a file. Each test is
/// a process of its own, so the console has written nothing yet.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { unsetenv("NO_COLOR"); }

  void UseTerminal() {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal_, 0);
    ASSERT_EQ(grantpt(terminal_), 0);
    ASSERT_EQ(unlockpt(terminal_), 0);
    const int side = open(ptsname(terminal_), O_RDWR | O_NOCTTY);
    ASSERT_GE(side, 0);
    ASSERT_EQ(dup2(side, STDERR_FILENO), STDERR_FILENO);
    close(side);
  }

  void UseFile() {
    const int file = open(folder_.Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(dup2(file, STDERR_FILENO), STDERR_FILENO);
    close(file);
  }

  /// What has reached standard error. A terminal passes it on in its own time, so the last entry
  /// must be "end".
  std::string Written() {
    std::fflush(stderr);
    if (terminal_ < 0) return files::ReadText(folder_.Path("stderr"));
    std::string text;
    pollfd ready{.fd = terminal_, .events = POLLIN, .revents = 0};
    while (!Contains(text, "end") && poll(&ready, 1, 10'000) == 1) {
      char part[4096];
      const ssize_t count = read(terminal_, part, sizeof part);
      if (count <= 0) break;
      text.append(part, count);
    }
    return text;
  }

 private:
  kit::TempFolder folder_;
  int terminal_ = -1;
};

TEST_F(ConsoleTest, ATerminalShowsColourTagsAsColours) {
  UseTerminal();
  Console::LogError("[09:05:03 007] <color=#E53D3D>Error:boom</color>");
  Console::Log("TovinSDKLog:<color=green>[x] Init\r\n</color>");
  Console::Log("end");
  const std::string shown = Written();
  EXPECT_THAT(shown,
              HasSubstr("\x1b[31m[09:05:03 007] \x1b[38;2;229;61;61mError:boom\x1b[31m\x1b[0m"));
  // The line end inside the last colour makes no empty line.
  EXPECT_THAT(shown,
              HasSubstr("\x1b[39mTovinSDKLog:\x1b[38;2;0;128;0m[x] Init\x1b[39m\x1b[0m\r\n"));
  EXPECT_THAT(shown, Not(HasSubstr("color")));
}

TEST_F(ConsoleTest, ElsewhereTagsAreDroppedAndRepeatsOfAnErrorCountedButListenersGetAll) {
  UseFile();
  std::vector<std::string> heard;
  Console::AddListener([&](Console::Level, std::string_view entry) { heard.emplace_back(entry); });
  const std::string error = "<color=#E53D3D>Error:boom</color>\nstack traceback:\n\tMain:3";
  for (int i = 0; i < 25; ++i) {
    Console::LogError(fmt::format("[09:05:{:02} 007] {}", i, error));
    Console::LogWarning("<color=#D8C10B>Waining:again</color>");
  }
  Console::LogError("other");
  Console::SumUpRepeats();

  EXPECT_EQ(heard.size(), 51u);
  EXPECT_EQ(heard.front(), "[09:05:00 007] " + error);
  const std::string written = Written();
  EXPECT_THAT(written, testing::StartsWith("[error] [09:05:00 007] Error:boom\nstack traceback:\n"
                                           "\tMain:3\n[warning] Waining:again\n"));
  EXPECT_EQ(Split(written, "stack traceback").size(), 2u) << written;
  EXPECT_EQ(Split(written, "Waining:again").size(), 26u) << written;
  EXPECT_THAT(written, HasSubstr("[error] (the error \"Error:boom\" has come 10 times;"));
  EXPECT_THAT(written, Not(HasSubstr("has come 20 times")));
  EXPECT_THAT(written, testing::EndsWith("[error] other\n[error] (the error \"Error:boom\" has "
                                         "come 25 times in all; it is written out above)\n"));
}

TEST_F(ConsoleTest, ARepeatNamesTheMessageAndFoldingGoesOnPastManyDistinctErrors) {
  UseFile();
  // An error logged with its exception has only the level on its first line.
  const std::string thrown = "[09:05:00 007] Error:\nno such member Speed of Hero\n\tMain:3";
  Console::LogError(thrown);
  Console::LogError(thrown);
  // More distinct errors than are kept track of: the oldest is forgotten, with its sum written.
  for (int i = 0; i < 200; ++i) Console::LogError(fmt::format("distinct {}", i));
  for (int i = 0; i < 3; ++i) Console::LogError("late");
  Console::SumUpRepeats();

  const std::string written = Written();
  EXPECT_THAT(written, HasSubstr("(the error \"no such member Speed of Hero\" has come 2 times in "
                                 "all; it is written out above)\n[error] distinct 63\n"));
  EXPECT_EQ(Split(written, "no such member").size(), 3u) << written;
  EXPECT_EQ(Split(written, "[error] late\n").size(), 2u) << written;
  EXPECT_THAT(written, testing::EndsWith("(the error \"late\" has come 3 times in all; it is "
                                         "written out above)\n"));
}

}  // namespace
}  // namespace ostrel::engine
