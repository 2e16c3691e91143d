#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/zip.h"
#include "engine/device/application.h"
#include "kit/child_process.h"
#include "kit/figure.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/sdk_fixture.h"

namespace ostrel::sdk_infra {
namespace {

constexpr char kFolderVariable[] = "OSTREL_PUT_BACK_FOLDER";
constexpr int kFiles = 20000;
constexpr int kMoved = 19000;

std::string NameOf(int file) { return fmt::format("d{}/f{}", file % 20, file); }

class PutBack : public SdkFixture {
 protected:
  /// Unpacks the archive of the folder over its files, a thousand entries a frame, and dies once
  /// the first 19,000 have moved into place.
  void UnpackAndDie(const std::string& folder) {
    TovinZipHelper::ENTRIES_PER_FRAME = 1000;
    bool ended = false;
    const auto end = [&](const std::string&) { ended = true; };
    TovinZipHelper::Instance()->UnZipFiles({folder + "/pack.zip"}, false, {}, end, end);
    const std::string last = folder + "/" + NameOf(kMoved - 1);
    ASSERT_TRUE(StepUntil([&] { return ended || files::ReadBytes(last) == "version 2"; }));
    ASSERT_FALSE(ended);
    raise(SIGKILL);
  }

  /// Version 1 in the folder, and an archive of version 2 of every file beside it.
  void Prepare() const {
    ZipWriter zip;
    for (int file = 0; file < kFiles; ++file) {
      folder.Write(NameOf(file), "version 1");
      zip.Add(NameOf(file), "version 2");
    }
    folder.Write("pack.zip", zip.Finish());
  }

  kit::TempFolder folder;
};

// What a launch costs that finds the moves of a killed unpack of 20,000 files, 19,000 of them
// made, over renaming each of the files once.
TEST_F(PutBack, CostsLittleMoreThanARenameAFile) {
  if (const char* unpacked = std::getenv(kFolderVariable)) return UnpackAndDie(unpacked);
  Prepare();
  kit::ChildProcess unpack(
      {kit::ThisProgram(), "--gtest_filter=PutBack.CostsLittleMoreThanARenameAFile"},
      {std::string(kFolderVariable) + "=" + folder.Path()});
  ASSERT_EQ(unpack.Wait(), 128 + SIGKILL) << unpack.Errors() << unpack.Output();
  ASSERT_EQ(files::ReadBytes(folder.Path(NameOf(kMoved))), "version 1");
  // A launch finds the files of a run before it on the disk, not in the cache of writes.
  ::sync();

  double start = MonotonicSeconds();
  TovinZipHelper::PutBackUnfinished(folder.Path());
  const double putBack = MonotonicSeconds() - start;
  ASSERT_EQ(files::ReadBytes(folder.Path(NameOf(kMoved - 1))), "version 1");
  ASSERT_TRUE(files::ListFolders(folder.Path(), files::Depth::TopOnly, ".*.unpacking").empty());
  // The staging folder goes on a worker, which would slow the renames down.
  while (!files::ListFolders(Application::GetTemporaryCachePath(), files::Depth::TopOnly,
                             ".unpacked-*")
              .empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  start = MonotonicSeconds();
  for (int file = 0; file < kFiles; ++file) {
    const std::string name = folder.Path(NameOf(file));
    files::Move(name, name + "~");
  }
  const double renames = MonotonicSeconds() - start;
  bench::Report("the put-back of 19,000 moves of a killed unpack over 20,000 renames",
                putBack / renames, 2);
}

}  // namespace
}  // namespace ostrel::sdk_infra
