#include "base/held_file.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/temp_folder.h"

namespace ostrel::base {
namespace {

constexpr char kHoldVariable[] = "OSTREL_HOLD";

/// Whether a hold of the file waits in the system's table of locks.
bool IsWaitedFor(const std::string& file) {
  struct stat status = {};
  if (stat(file.c_str(), &status) != 0) return false;
  const std::string inode = fmt::format(":{} ", status.st_ino);
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (Contains(line, "->") && Contains(line, inode)) return true;
  }
  return false;
}

TEST(HeldFile, ExcludesEveryOtherUntilItsHolderDiesHoweverItDies) {
  if (const char* file = std::getenv(kHoldVariable)) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const HeldFile held = HeldFile::Hold(file);
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  const kit::TempFolder folder;
  const std::string file = folder.Path("download.part");
  kit::ChildProcess holder(
      {kit::ThisProgram(),
       "--gtest_filter=HeldFile.ExcludesEveryOtherUntilItsHolderDiesHoweverItDies"},
      {std::string(kHoldVariable) + "=" + file});
  ASSERT_TRUE(holder.WaitForText("held")) << holder.Errors();
  EXPECT_FALSE(HeldFile::TryHold(file));
  EXPECT_FALSE(HeldFile::DeleteUnlessHeld(file));
  EXPECT_TRUE(files::Exists(file));

  holder.Signal(SIGKILL);
  ASSERT_EQ(holder.Wait(), 128 + SIGKILL);
  {
    const std::optional<HeldFile> held = HeldFile::TryHold(file);
    ASSERT_TRUE(held);
    // A second opening in this process is another holder.
    EXPECT_FALSE(HeldFile::TryHold(file));
    EXPECT_FALSE(HeldFile::DeleteUnlessHeld(file));
  }
  EXPECT_TRUE(HeldFile::DeleteUnlessHeld(file));
  EXPECT_FALSE(files::Exists(file));
  EXPECT_TRUE(HeldFile::DeleteUnlessHeld(file));

  const HeldFile made = HeldFile::HoldNew(folder.Path(".store.draft-XXXXXX"));
  EXPECT_TRUE(made.Path().starts_with(folder.Path(".store.draft-")));
  EXPECT_FALSE(Contains(made.Path(), "XXXXXX"));
  EXPECT_FALSE(HeldFile::DeleteUnlessHeld(made.Path()));
}

// A sweep deletes a file that a new holder has opened and waits for: the holder makes it again.
TEST(HeldFile, AHoldThatASweepOutranMakesTheFileAgain) {
  const kit::TempFolder folder;
  const std::string file = folder.Path("download.part");
  std::optional<HeldFile> sweeper = HeldFile::Hold(file);
  std::optional<HeldFile> taken;
  std::thread holder([&] { taken = HeldFile::Hold(file); });
  for (const double end = MonotonicSeconds() + 60; !IsWaitedFor(file);) {
    ASSERT_LT(MonotonicSeconds(), end);
    std::this_thread::yield();
  }
  sweeper->DeleteAndRelease();
  holder.join();
  EXPECT_TRUE(files::Exists(file));
  EXPECT_FALSE(HeldFile::DeleteUnlessHeld(file));
  taken->DeleteAndRelease();
  EXPECT_FALSE(files::Exists(file));
}

/// A child forked while `held` is held, which lets its copy go first where asked, says so and
/// lives until the object goes.
class ForkedChild {
 public:
  ForkedChild(std::optional<HeldFile>& held, bool letsGo) {
    if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (letsGo) held.reset();
    char byte = 1;
    (void)!::write(toParent_[1], &byte, 1);
    (void)!::read(toChild_[0], &byte, 1);
    ::_exit(0);
  }
  ~ForkedChild() {
    char byte = 1;
    (void)!::write(toChild_[1], &byte, 1);
    ::waitpid(pid_, nullptr, 0);
    for (const int end : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) ::close(end);
  }
  bool IsReady() const {
    char byte = 0;
    return pid_ > 0 && ::read(toParent_[0], &byte, 1) == 1;
  }

 private:
  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// A child forked without a new program shares a hold: it ends when its holder lets it go, and
// the child's letting go of its copy leaves it to the holder.
TEST(HeldFile, AForkedChildNeitherKeepsNorEndsItsParentsHold) {
  const kit::TempFolder folder;
  const std::string file = folder.Path("download.part");
  for (const bool childLetsGo : {false, true}) {
    std::optional<HeldFile> held = HeldFile::Hold(file);
    const ForkedChild child(held, childLetsGo);
    ASSERT_TRUE(child.IsReady());
    EXPECT_FALSE(HeldFile::TryHold(file)) << childLetsGo;
    held.reset();
    EXPECT_TRUE(HeldFile::TryHold(file)) << childLetsGo;
  }
}

}  // namespace
}  // namespace ostrel::base
