#include "base/unpack.h"

#include "base/files.h"
#include "expect_error.h"
#include "kit/temp_folder.h"

namespace ostrel {
namespace {

UnpackBudget TinyEntries(int count) {
  UnpackBudget budget({}, "the archive");
  for (int entry = 0; entry < count; ++entry) budget.Add(1);
  return budget;
}

// 100,000 one-byte entries declare 100 KB and take 400 MB of a disk of 4 KiB blocks.
TEST(UnpackBudget, CountsTheBlocksAndFilesThatEachEntryTakes) {
  const UnpackBudget budget = TinyEntries(100000);
  EXPECT_EQ(budget.Bytes(), 100000);
  EXPECT_GE(budget.AllocatedBytes(4096), int64_t{100000} * 4096);
  const struct {
    files::DiskRoom room;
    const char* fault;
  } cases[] = {
      {{.bytes = int64_t{300} << 20, .blockSize = 4096, .entries = 1000000}, "needs"},
      {{.bytes = int64_t{1} << 40, .blockSize = 4096, .entries = 99999}, "room for 99999"},
      {{.bytes = int64_t{1} << 40, .blockSize = 4096, .entries = 100000}, nullptr},
      {{.bytes = int64_t{500} << 20, .blockSize = 4096, .entries = std::nullopt}, nullptr},
      {{.bytes = 300000, .blockSize = 1, .entries = std::nullopt}, nullptr},
  };
  for (const auto& c : cases) {
    if (c.fault) {
      EXPECT_ERROR(budget.CheckRoom(c.room, "d"), Io, c.fault);
    } else {
      EXPECT_NO_THROW(budget.CheckRoom(c.room, "d"));
    }
  }
  // Even a count past any disk saturates instead of wrapping.
  UnpackBudget huge({}, "the archive");
  huge.Add(std::numeric_limits<int64_t>::max() - 10);
  huge.Add(5);
  EXPECT_EQ(huge.AllocatedBytes(int64_t{1} << 40), std::numeric_limits<int64_t>::max());
}

TEST(UnpackBudget, AsksTheDiskOfTheNearestFolderThatIsThere) {
  kit::TempFolder folder;
  const std::optional<files::DiskRoom> room = files::RoomOn(folder.Path("not/yet/there"));
  ASSERT_TRUE(room);
  EXPECT_GT(room->bytes, 0);
  EXPECT_GE(room->blockSize, 512);
  EXPECT_GT(files::FreeSpace(folder.Path()), 0);
  EXPECT_NO_THROW(TinyEntries(10).CheckRoomIn(folder.Path()));
  // A disk that cannot tell its room refuses nothing: a full one fails the writing instead.
  EXPECT_FALSE(files::RoomOn(std::string("a\0b", 3)));
  EXPECT_NO_THROW(TinyEntries(10).CheckRoomIn(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace ostrel
