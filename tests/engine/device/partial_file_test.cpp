#include "engine/device/partial_file.h"

#include <gmock/gmock.h>

#include "base/files.h"
#include "kit/temp_folder.h"

namespace ostrel::engine {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& file : files::List(folder)) names.emplace_back(path::FileName(file));
  return names;
}

// What killed downloads of a target left goes with the next download of it, but not what a
// download of this process writes, nor what belongs to another target.
TEST(PartialFile, TheNextDownloadOfATargetSweepsWhatKilledOnesLeft) {
  kit::TempFolder folder;
  const std::string target = folder.Path("list.zip");
  for (const char* name : {"list.zip", "list.zip.0x55d0c0a8.part", "list.zip.812-3.part",
                           "list.zip.part", "other.zip.812-4.part", "list.zip.x"}) {
    folder.Write(name, "bytes");
  }
  std::optional<PartialFile> writing(std::in_place, target);
  files::Write(writing->Path(), "half");
  {
    const PartialFile next(target);
    files::Write(next.Path(), "half");
    std::vector<std::string> kept = {"list.zip",
                                     "list.zip.part",
                                     "list.zip.x",
                                     "other.zip.812-4.part",
                                     std::string(path::FileName(next.Path())),
                                     std::string(path::FileName(writing->Path()))};
    std::ranges::sort(kept);
    EXPECT_EQ(Names(folder.Path()), kept);
  }
  writing.reset();
  EXPECT_THAT(Names(folder.Path()),
              ElementsAre("list.zip", "list.zip.part", "list.zip.x", "other.zip.812-4.part"));
}

}  // namespace
}  // namespace ostrel::engine
