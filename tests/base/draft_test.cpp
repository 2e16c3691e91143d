#include <dlfcn.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "base/files.h"
#include "kit/child_process.h"
#include "kit/temp_folder.h"

namespace {

constexpr char kSaveVariable[] = "OSTREL_SAVE";
constexpr char kWaitVariable[] = "OSTREL_SAVE_WAITS_FOR";

}  // namespace

// A writer that is told so stops at the sync of its draft, until the pipe that it names opens.
extern "C" int fdatasync(int descriptor) {
  if (const char* pipe = std::getenv(kWaitVariable)) {
    std::printf("saving\n");
    std::fflush(stdout);
    ::close(::open(pipe, O_RDONLY | O_CLOEXEC));
  }
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  return real(descriptor);
}

namespace ostrel::base {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

std::vector<std::string> Names(const kit::TempFolder& folder) {
  std::vector<std::string> names;
  for (const std::string& file : files::List(folder.Path())) {
    names.emplace_back(path::FileName(file));
  }
  return names;
}

class Drafts : public testing::Test {
 protected:
  /// Another process that saves the store with its own bytes.
  std::unique_ptr<kit::ChildProcess> Writer(bool waits) const {
    std::vector<std::string> environment = {std::string(kSaveVariable) + "=" + store};
    if (waits) environment.push_back(std::string(kWaitVariable) + "=" + pipe);
    return std::make_unique<kit::ChildProcess>(
        std::vector<std::string>{
            kit::ThisProgram(),
            "--gtest_filter=Drafts.AKilledSaveLeavesNoDraftAndALiveOneKeepsIts"},
        environment);
  }

  /// The draft of the writer that waits at its sync.
  std::string DraftOfWaitingWriter(const std::vector<std::string>& before) const {
    std::vector<std::string> now = Names(folder);
    std::erase_if(now, [&](const std::string& name) { return std::ranges::count(before, name); });
    return now.size() == 1 ? now[0] : "";
  }

  void LetGo() const { ::close(::open(pipe.c_str(), O_WRONLY | O_CLOEXEC)); }

  kit::TempFolder folder;
  std::string store = folder.Path("store");
  std::string pipe = folder.Path("go");
};

TEST_F(Drafts, AKilledSaveLeavesNoDraftAndALiveOneKeepsIts) {
  if (const char* file = std::getenv(kSaveVariable)) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return files::ReplaceAtomically(file, fmt::format("saved by {}", getpid()));
  }
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  folder.Write("store", "old");
  // Left by killed saves of this build and of those before, and one of another store.
  for (const char* name : {".store.draft-Qw3rTy", ".draft-Ab12Cd", ".other.draft-Zz99Yy"}) {
    folder.Write(name, "half");
  }

  // A save of another process stopped at its sync: its draft is live.
  const auto live = Writer(true);
  ASSERT_TRUE(live->WaitForText("saving")) << live->Errors();
  const std::string liveDraft = DraftOfWaitingWriter(
      {"go", "store", ".store.draft-Qw3rTy", ".draft-Ab12Cd", ".other.draft-Zz99Yy"});
  ASSERT_TRUE(liveDraft.starts_with(".store.draft-")) << liveDraft;
  files::ReplaceAtomically(store, "saved here");
  EXPECT_THAT(Names(folder), UnorderedElementsAre("store", ".other.draft-Zz99Yy", liveDraft));
  EXPECT_EQ(files::ReadBytes(store), "saved here");
  LetGo();
  ASSERT_EQ(live->Wait(), 0) << live->Errors();
  EXPECT_THAT(files::ReadBytes(store), testing::StartsWith("saved by "));
  EXPECT_THAT(Names(folder), UnorderedElementsAre("store", ".other.draft-Zz99Yy"));

  // One killed at its sync leaves its draft, which the next launch's save deletes.
  const auto killed = Writer(true);
  ASSERT_TRUE(killed->WaitForText("saving")) << killed->Errors();
  killed->Signal(SIGKILL);
  ASSERT_EQ(killed->Wait(), 128 + SIGKILL);
  EXPECT_EQ(Names(folder).size(), 3u);
  const auto next = Writer(false);
  ASSERT_EQ(next->Wait(), 0) << next->Errors();
  EXPECT_THAT(Names(folder), UnorderedElementsAre("store", ".other.draft-Zz99Yy"));
}

}  // namespace
}  // namespace ostrel::base
