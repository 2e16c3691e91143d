#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/zip.h"
#include "kit/child_process.h"
#include "kit/figure.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/sdk_fixture.h"

// Every rename and link of this program goes through here, so that a child can die at an exact
// one: the moves of an unpack are renames and links and nothing else.
namespace {

std::atomic<int> callsUntilKill = 0;

void Count() {
  if (callsUntilKill > 0 && --callsUntilKill == 0) raise(SIGKILL);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  Count();
  static const auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}

extern "C" int link(const char* from, const char* to) noexcept {
  Count();
  static const auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "link"));
  return real(from, to);
}

namespace ostrel::sdk_infra {
namespace {

constexpr char kFolderVariable[] = "OSTREL_PUT_BACK_FOLDER";
constexpr char kKillVariable[] = "OSTREL_PUT_BACK_KILL_AT";
constexpr int kFiles = 20000;

std::string NameOf(int file) { return fmt::format("d{}/f{}", file % 20, file); }

class PutBack : public SdkFixture {
 protected:
  /// Unpacks the archive of the folder over its files, and dies at the given rename or link.
  void UnpackAndDie(const std::string& folder) {
    TovinZipHelper::ENTRIES_PER_FRAME = kFiles * 2;
    callsUntilKill = std::atoi(std::getenv(kKillVariable));
    bool ended = false;
    const auto end = [&](const std::string&) { ended = true; };
    TovinZipHelper::Instance()->UnZipFiles({folder + "/pack.zip"}, false, {}, end, end);
    ASSERT_TRUE(StepUntil([&] { return ended; }));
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
  // The first call writes the record of the moves; each file then takes a link and a rename.
  kit::ChildProcess unpack(
      {kit::ThisProgram(), "--gtest_filter=PutBack.CostsLittleMoreThanARenameAFile"},
      {std::string(kFolderVariable) + "=" + folder.Path(),
       std::string(kKillVariable) + "=" + std::to_string(1 + 2 * 19000 + 1)});
  ASSERT_EQ(unpack.Wait(), 128 + SIGKILL) << unpack.Errors();
  ASSERT_EQ(files::ReadBytes(folder.Path(NameOf(18999))), "version 2");
  // A launch finds the files of a run before it on the disk, not in the cache of writes.
  ::sync();

  double start = MonotonicSeconds();
  TovinZipHelper::PutBackUnfinished(folder.Path());
  const double putBack = MonotonicSeconds() - start;
  ASSERT_EQ(files::ReadBytes(folder.Path(NameOf(18999))), "version 1");
  ASSERT_TRUE(files::ListFolders(folder.Path(), files::Depth::TopOnly, ".*.unpacking").empty());
  // The staging folder goes on a worker, which would slow the renames down.
  while (!files::ListFolders(folder.Path(), files::Depth::TopOnly, ".unpacked-*").empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  start = MonotonicSeconds();
  for (int file = 0; file < kFiles; ++file) {
    const std::string name = folder.Path(NameOf(file));
    files::Move(name, name + "~");
  }
  const double renames = MonotonicSeconds() - start;
  bench::Report("the put-back of 19,000 moves of a killed unpack over 20,000 renames",
                putBack / renames, 4);
}

}  // namespace
}  // namespace ostrel::sdk_infra
