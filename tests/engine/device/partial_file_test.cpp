#include "engine/device/partial_file.h"

#include <gmock/gmock.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "base/files.h"
#include "kit/child_process.h"
#include "kit/temp_folder.h"

namespace ostrel::engine {
namespace {

using ::testing::ElementsAre;

constexpr char kTargetVariable[] = "OSTREL_PARTIAL_TARGET";

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& file : files::List(folder)) names.emplace_back(path::FileName(file));
  return names;
}

// What killed downloads of a target left goes with the next download of it, but not what belongs
// to another target, even one whose name begins with this one's.
TEST(PartialFile, TheNextDownloadOfATargetSweepsWhatKilledOnesLeft) {
  kit::TempFolder folder;
  const std::string target = folder.Path("list.zip");
  for (const char* name :
       {"list.zip", "list.zip.0x55d0c0a8.part", "list.zip.812-3.part", "list.zip.part",
        "other.zip.812-4.part", "list.zip.x", "list.zip.b.812-5.part", "list.zip.b.0x55d0c0a8.part",
        "list.zip.8-.part"}) {
    folder.Write(name, "bytes");
  }
  std::optional<PartialFile> writing(std::in_place, target);
  EXPECT_EQ(files::ReadBytes(writing->Path()), "");
  files::Write(writing->Path(), "half");
  {
    const PartialFile next(target);
    files::Write(next.Path(), "half");
    std::vector<std::string> kept = {"list.zip",
                                     "list.zip.8-.part",
                                     "list.zip.b.0x55d0c0a8.part",
                                     "list.zip.b.812-5.part",
                                     "list.zip.part",
                                     "list.zip.x",
                                     "other.zip.812-4.part",
                                     std::string(path::FileName(next.Path())),
                                     std::string(path::FileName(writing->Path()))};
    std::ranges::sort(kept);
    EXPECT_EQ(Names(folder.Path()), kept);
  }
  writing.reset();
  EXPECT_THAT(
      Names(folder.Path()),
      ElementsAre("list.zip", "list.zip.8-.part", "list.zip.b.0x55d0c0a8.part",
                  "list.zip.b.812-5.part", "list.zip.part", "list.zip.x", "other.zip.812-4.part"));
}

// A download that another process writes into the same folder, or that this process writes
// through another name of the folder, is live whoever sweeps; once its writer is killed, the next
// download of the target sweeps it.
TEST(PartialFile, NoDownloadSweepsALiveOne) {
  if (const char* target = std::getenv(kTargetVariable)) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const PartialFile writing(target);
    files::Write(writing.Path(), "half");
    std::printf("writing %s\n", writing.Path().c_str());
    std::fflush(stdout);
    for (;;) pause();
  }
  kit::TempFolder folder;
  const std::string target = folder.Path("data/list.zip");
  files::CreateFolder(folder.Path("data"));
  ASSERT_EQ(symlink(folder.Path("data").c_str(), folder.Path("same").c_str()), 0);

  kit::ChildProcess other(
      {kit::ThisProgram(), "--gtest_filter=PartialFile.NoDownloadSweepsALiveOne"},
      {std::string(kTargetVariable) + "=" + target});
  ASSERT_TRUE(other.WaitForText("writing")) << other.Errors();
  const std::optional<PartialFile> own(std::in_place, folder.Path("same/list.zip"));
  files::Write(own->Path(), "half");
  const std::vector<std::string> live = Names(folder.Path("data"));
  ASSERT_EQ(live.size(), 2u);

  {
    const PartialFile next(target);
  }
  EXPECT_EQ(Names(folder.Path("data")), live);

  other.Signal(SIGKILL);
  ASSERT_EQ(other.Wait(), 128 + SIGKILL);
  {
    const PartialFile next(target);
  }
  EXPECT_THAT(Names(folder.Path("data")), ElementsAre(path::FileName(own->Path())));
}

}  // namespace
}  // namespace ostrel::engine
