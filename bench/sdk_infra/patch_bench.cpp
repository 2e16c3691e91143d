/*
 * Measures what patching costs the main thread and how its speed compares with simpler ways of
 * doing the same. The frame tests run a flow with a short and a long list or archive and report
 * the ratio of their longest frames, so the speed of the machine mostly cancels out. The others
 * set an unpack against writing in place, a patch against curl, and the syncs of a patch against
 * saving its marks singly. The syncs are counted by an fdatasync defined at the end, which shares
 * a counter with the last test.
 */
#include <dlfcn.h>

#include <atomic>
#include <iostream>

#include "base/clock.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/workers.h"
#include "base/zip.h"
#include "kit/child_process.h"
#include "kit/figure.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/patch/assets_update_handler.h"
#include "sdk_infra/patch/patch_list.h"
#include "sdk_infra/patch/zip_helper.h"
#include "sdk_infra/sdk_fixture.h"

namespace ostrel::sdk_infra {

// Raised by the fdatasync at the end, possibly while other threads sync too. It is not reset, so a
// reader takes the difference of two readings.
std::atomic<int> mainThreadSyncs = 0;

namespace {

// Parses the list twice, the second time with a base address, keys both results by name and looks
// up each new name among the old. The text is built before the function is returned, so its cost
// stays out of the timing.
std::function<void()> ParseAndCompare(int lines) {
  std::string list;
  // Zeros pad the line number to the 32 characters of an MD5 sum, and it is the file's name as
  // well, so no two lines share a name.
  for (int line = 0; line < lines; ++line) list += fmt::format("{:032}|dir/{}|64\n", line, line);
  return [list] {
    const BeansByName old = ByName(ParseList(list, ListFormat::Plain, "/patch/"));
    for (const auto& [name, bean] :
         ByName(ParseList(list, ListFormat::Plain, "/patch/", "http://a"))) {
      bench::DoNotOptimize(old.Contains(name));
    }
  };
}

TEST(PatchList, GrowsEvenly) {
  // Ten times the lines should take about ten times as long. A limit of 15 leaves room for noise,
  // while quadratic work would come near 100.
  bench::Compare("20,000 list lines over 2,000", 15, ParseAndCompare(20000), ParseAndCompare(2000));
}

/// The longest frame of a flow's query whose list has that many lines, the frame of the call
/// included; for the zips flow, the longest of its query and of its start.
class PatchQuery : public SdkFixture {
 protected:
  enum class Flow { Main, First, Zips };
  double LongestFrame(Flow flow, int lines);
};

double PatchQuery::LongestFrame(Flow flow, int lines) {
  SdkLog::EnableLog(false);
  const kit::TempFolder cdn;
  // The main flow's list starts with the checksum, the lists of the other two with one more field
  // before it.
  const char* prefix = flow == Flow::Main ? "" : "x|";
  std::string list;
  for (int line = 0; line < lines; ++line) {
    list += fmt::format("{}{:032}|dir/{}|64\n", prefix, line, line);
  }
  // The flows look in different places: the main one for a zipped list under the sub version 7,
  // the others for plain text under 1.0.0/7. The update reply below names the same two numbers.
  if (flow == Flow::Main) {
    ZipWriter zip;
    zip.Add("listsetting", list);
    cdn.Write("listsetting/7/listsetting.zip", zip.Finish());
  } else {
    cdn.Write("1.0.0/7/GameRes/list.settings", list);
  }
  list = {};
  server.ServeFolder("/cdn", cdn.Path());
  server.Serve("/update", fmt::format(R"({{"status":1,"msg":"","data":{{"force_update_version":"",
      "hot_update_url":["{}"],"hot_update_list":[{{"main":"1.0.0","sub":7}}]}}}})",
                                      server.Url("/cdn")));
  const Ref<AssetsUpdateHandler> updates = New<AssetsUpdateHandler>();
  double longest = 0;
  // Old results are cleared first, so the loop ends on one that came after this call. The call is
  // timed like a frame, since it holds up the main thread just the same. Any result ends the loop,
  // whatever its code, which lets a refused list be measured too.
  const auto measure = [&](const std::function<void()>& call) {
    results->all.clear();
    double start = MonotonicSeconds();
    call();
    longest = std::max(longest, MonotonicSeconds() - start);
    while (results->all.empty()) {
      start = MonotonicSeconds();
      Step();
      longest = std::max(longest, MonotonicSeconds() - start);
    }
  };
  const std::string update = server.Url("/update");
  if (flow == Flow::Main) measure([&] { updates->GetHotUpdateInfo2(update); });
  if (flow == Flow::First) measure([&] { updates->GetHotUpdateInfo(update); });
  if (flow == Flow::Zips) {
    // The query has to end before the start, which works on what it found.
    measure([&] { updates->GetGameResUpdataInfo(update, "7"); });
    measure([&] { updates->StartDownloadGameRes(); });
    // The measurement ends at the first result of the start, when downloads may still be running.
    // They are called off so that they do not run on into the next one.
    TovinNetwork::Instance()->AbortDownload("done");
  }
  return longest;
}

TEST_F(PatchQuery, KeepsItsFramesShortWhateverTheLines) {
  for (const auto& [flow, name] : {std::pair(Flow::Main, "main"), std::pair(Flow::First, "first"),
                                   std::pair(Flow::Zips, "zips")}) {
    // The short list is the measure for the long one, which has 100 times the lines. Work done in
    // a single frame would push the ratio towards 100; under the limit of 20 it has to be spread
    // over frames.
    const double few = LongestFrame(flow, 1000);
    bench::Report(fmt::format("longest frame of the {} flow with a list at its 100,000-line bound "
                              "over that of 1,000",
                              name),
                  LongestFrame(flow, 100000) / few, 20);
  }
  bench::Report(
      "longest frame of the main flow with a refused 1,000,000-line list over that of 1,000",
      LongestFrame(Flow::Main, 1000000) / LongestFrame(Flow::Main, 1000), 20);
}

class ZipUnpack : public SdkFixture {
 protected:
  double LongestFrame(int entries);
};

/// Of an unpack of that many empty entries, the frame of the call included.
double ZipUnpack::LongestFrame(int entries) {
  const kit::TempFolder folder;
  ZipWriter zip;
  // Spreads the entries over 100 folders: entry 250 becomes d50/250. Being empty, they cost only
  // what each entry costs, not the writing of data.
  for (int entry = 0; entry < entries; ++entry)
    zip.Add(fmt::format("d{}/{}", entry % 100, entry), "");
  const std::string archive = folder.Write("many.zip", zip.Finish());
  bool ended = false;
  // Passed for both callbacks, so the loop below ends whichever of them is called.
  const auto end = [&](const std::string&) { ended = true; };
  double start = MonotonicSeconds();
  TovinZipHelper::Instance()->UnZipFiles({archive}, false, {}, end, end, UnpackLimits{});
  double longest = MonotonicSeconds() - start;
  while (!ended) {
    start = MonotonicSeconds();
    Step();
    longest = std::max(longest, MonotonicSeconds() - start);
  }
  return longest;
}

TEST_F(ZipUnpack, KeepsItsFramesShortWhateverTheEntries) {
  const double few = LongestFrame(1000);
  bench::Report("longest frame unpacking 100,000 empty entries over that of 1,000",
                LongestFrame(100000) / few, 20);
}

/// A list archive unpacked over the list before it, by the helper and, as the baseline, as it was
/// unpacked before the staging: each entry written in its place.
TEST_F(ZipUnpack, AListArchiveCostsLittleMoreThanWritingItInPlace) {
  const kit::TempFolder folder;
  std::string list;
  for (int line = 0; line < 1000; ++line) list += fmt::format("{:032}|dir/{}|64\n", line, line);
  ZipWriter zip;
  zip.Add("listsetting", list);
  const std::string archive = folder.Write("listsetting.zip", zip.Finish());
  folder.Write("listsetting", "the last list");
  const auto staged = [&] {
    bool ended = false;
    const auto end = [&](const std::string&) { ended = true; };
    TovinZipHelper::Instance()->UnZipFiles({archive}, false, {}, end, end,
                                           TovinZipHelper::LIST_LIMITS);
    // No frame is stepped here, so an unpack that went on into later frames would be timed only in
    // part. It throws instead of giving a figure that is too low.
    if (!ended) Throw(ErrorKind::Io, "a small archive ends inside the call");
  };
  const auto inPlace = [&] {
    ZipReader reader = ZipReader::FromFile(archive, TovinZipHelper::LIST_LIMITS);
    reader.Budget().CheckRoomIn(folder.Path());
    // Writes straight over the old list, in blocks of 256 KB, with no copy to go back to if a
    // write fails halfway.
    for (size_t index = 0; index < reader.Entries().size(); ++index) {
      const std::string target = folder.Path(reader.Entries()[index].name);
      files::CreateFolderOf(target);
      File file(target, File::Mode::Create);
      std::string block(262144, '\0');
      const std::unique_ptr<Stream> source = reader.Open(index);
      while (const size_t count = source->ReadFully(block)) file.Write({block.data(), count});
    }
    // The baseline's time takes in this mark and its save, not only the writing of the file.
    Preferences::SetString("decompressed_files",
                           Preferences::GetString("decompressed_files") + "|listsetting.zip");
    Preferences::Save();
  };
  // Measured 1.3 to 2: the staging makes and deletes a folder of its own, writes the list there,
  // keeps the old one under a second name and moves the new one over it, so that a failure puts
  // back the old list and a kill leaves one whole list. That is what the staging needs, and stays.
  bench::Compare(
      "a list archive unpacked staged over written in place (kept: the staging needs it)", 2.5,
      staged, inPlace, bench::Clock::Wall);
}

using PatchDownload = SdkFixture;

TEST_F(PatchDownload, KeepsUpWithCurl) {
  SdkLog::EnableLog(false);
  const kit::TempFolder cdn, copies;
  std::string list;
  // The names are the numbers 1 to 1000, so that curl can ask for the same files with its range
  // [1-1000]. Random bytes give each file a checksum of its own.
  for (int file = 1; file <= 1000; ++file) {
    const std::string bytes = RandomBytes(65536);
    cdn.Write(std::to_string(file), bytes);
    list += fmt::format("{}|{}|{}\n", Md5Hex(bytes), file, bytes.size());
  }
  ZipWriter zip;
  zip.Add("listsetting", list);
  cdn.Write("listsetting/7/listsetting.zip", zip.Finish());
  const kit::NginxServer nginx(cdn.Path());
  server.Serve("/update", fmt::format(R"({{"status":1,"msg":"","data":{{"force_update_version":"",
      "hot_update_url":["{}"],"hot_update_list":[{{"main":"","sub":7}}]}}}})",
                                      nginx.Url()));

  // Looks at the newest result only. The test waits for 1001 after the query and for 1101 after
  // the patch.
  const auto await = [&](int code) {
    return StepUntil([&] { return !results->all.empty() && results->all.back().first == code; });
  };
  const Ref<AssetsUpdateHandler> updates = New<AssetsUpdateHandler>();
  updates->GetHotUpdateInfo2(server.Url("/update"));
  ASSERT_TRUE(await(1001));

  // Taken after the query, so the patch is timed without fetching its list, which curl does not
  // fetch either.
  const double start = MonotonicSeconds();
  updates->StartHotUpdate2();
  ASSERT_TRUE(await(1101));
  const double patched = MonotonicSeconds();
  // With sh -c the arguments after the script start at $0: here $0 is the folder for the copies
  // and $1 the address. The steps are joined by &&, so the exit code is 0 only if all of them
  // succeed. Five transfers run at once, and md5sum adds the reading and hashing that checking the
  // files would take.
  const char* fetch = R"(cd "$0" && curl -s -Z --parallel-max 5 -O "$1" && md5sum *)";
  ASSERT_EQ(kit::ChildProcess({"sh", "-c", fetch, copies.Path(), nginx.Url("/[1-1000]")}).Wait(),
            0);
  // The time at which the patch ended is also where curl's share begins; the clock is read again
  // here, once curl and md5sum are done.
  bench::Report("a patch of 1,000 files over curl and md5sum",
                (patched - start) / (MonotonicSeconds() - patched), 2);
}

/// The syncs that the main thread waits for, which cost more on a phone's flash memory.
int MainThreadSyncs(const std::function<void()>& work) {
  const int before = mainThreadSyncs;
  work();
  return mainThreadSyncs - before;
}

// The completion marks of a patch are saved in batches on a worker. The baseline saves as many
// marks one by one on the main thread, as each finished file did before.
TEST_F(PatchDownload, WaitsForNoSyncOnTheMainThread) {
  SdkLog::EnableLog(false);
  constexpr int kFiles = 2000;
  const kit::TempFolder cdn;
  std::string list;
  // Each file holds the same single byte, so one checksum fits them all and the cost lies in the
  // number of files, not in their size.
  for (int file = 0; file < kFiles; ++file) {
    cdn.Write(fmt::format("f{}", file), "x");
    list += fmt::format("{}|f{}|1\n", Md5Hex("x"), file);
  }
  ZipWriter zip;
  zip.Add("listsetting", list);
  cdn.Write("listsetting/7/listsetting.zip", zip.Finish());
  server.ServeFolder("/cdn", cdn.Path());
  server.Serve("/update", fmt::format(R"({{"status":1,"msg":"","data":{{"force_update_version":"",
      "hot_update_url":["{}"],"hot_update_list":[{{"main":"","sub":7}}]}}}})",
                                      server.Url("/cdn")));
  const Ref<AssetsUpdateHandler> updates = New<AssetsUpdateHandler>();
  const auto await = [&](int code) {
    while (results->all.empty() || results->all.back().first != code) {
      // The loop has no time limit of its own, so a last result of 1103 fails the test here
      // instead of being stepped past.
      ASSERT_NE(results->all.empty() ? 0 : results->all.back().first, 1103);
      Step();
    }
  };
  updates->GetHotUpdateInfo2(server.Url("/update"));
  await(1001);
  const int patch = MainThreadSyncs([&] {
    updates->StartHotUpdate2();
    await(1101);
  });
  // Runs after the patch, so its saves are not counted with the patch's.
  const int baseline = MainThreadSyncs([&] {
    for (int file = 0; file < kFiles; ++file) {
      Preferences::SetString(fmt::format("f{}", file), Md5Hex("x"));
      Preferences::Save();
    }
  });
  std::cout << "the main thread synced " << patch << " times during a patch of 2,000 files, and "
            << baseline << " times saving their marks one by one\n";
  // If each save syncs once, the baseline is 2,000, and the limit of 0.01 allows the patch 20
  // syncs.
  bench::Report(
      "the main thread's syncs during a patch of 2,000 files over those of its marks "
      "saved one by one",
      static_cast<double>(patch) / baseline, 0.01);
}

}  // namespace
}  // namespace ostrel::sdk_infra

// A definition in the program comes before the C library's when the dynamic linker binds a call,
// so syncs made anywhere in the process can pass through here. RTLD_NEXT finds the definition
// after this one, which does the real sync; calling fdatasync by name would recurse. Syncs on
// workers are passed on without being counted, as no frame waits for them.
extern "C" int fdatasync(int descriptor) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  if (ostrel::base::MainThread::IsCurrent()) ++ostrel::sdk_infra::mainThreadSyncs;
  return real(descriptor);
}
