#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <mutex>
#include <random>
#include <set>

#include "base/clock.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/scope_exit.h"
#include "base/workers.h"
#include "base/zip.h"
#include "engine/device/application.h"
#include "engine/device/web_request.h"
#include "kit/child_process.h"
#include "kit/memory.h"
#include "sdk_infra/hooks.h"
#include "sdk_infra/http/download_manager.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/http/resumable_fetch.h"
#include "sdk_infra/patch/assets_update_handler.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/patch/patch_list.h"
#include "sdk_infra/sdk_fixture.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Files = std::vector<std::pair<std::string, std::string>>;

/// The disk of the files in this folder has this many bytes free, less what the folder holds.
struct FakeDisk {
  std::string folder;
  int64_t bytes = 0;
} fakeDisk;

template <class Status>
int FakeRoom(const char* path, Status* into, int (*real)(const char*, Status*)) {
  const int result = real(path, into);
  if (result != 0 || fakeDisk.folder.empty() ||
      !std::string_view(path).starts_with(
          std::string_view(fakeDisk.folder).substr(0, fakeDisk.folder.size() - 1))) {
    return result;
  }
  int64_t used = 0;
  for (const std::string& file : files::List(fakeDisk.folder, files::Depth::TopOnly, "*")) {
    used += files::Size(file);
  }
  into->f_bavail = static_cast<uint64_t>(std::max<int64_t>(fakeDisk.bytes - used, 0)) /
                   std::max<uint64_t>(into->f_frsize, 1);
  return result;
}

}  // namespace
}  // namespace ostrel::sdk_infra

extern "C" int statvfs(const char* path, struct statvfs* into) {
  static const auto real =
      reinterpret_cast<int (*)(const char*, struct statvfs*)>(dlsym(RTLD_NEXT, "statvfs"));
  return ostrel::sdk_infra::FakeRoom(path, into, real);
}

extern "C" int statvfs64(const char* path, struct statvfs64* into) {
  static const auto real =
      reinterpret_cast<int (*)(const char*, struct statvfs64*)>(dlsym(RTLD_NEXT, "statvfs64"));
  return ostrel::sdk_infra::FakeRoom(path, into, real);
}

namespace ostrel::sdk_infra {
namespace {

std::string ZipOf(const Files& entries) {
  ZipWriter zip;
  for (const auto& [name, bytes] : entries) zip.Add(name, bytes);
  return zip.Finish();
}

std::string ListOf(const Files& listed, std::string_view prefix = "") {
  std::string list;
  for (const auto& [name, bytes] : listed) {
    list += fmt::format("{}{}|{}|{}\n", prefix, Md5Hex(bytes), name, bytes.size());
  }
  return list;
}

std::string Offer(const std::string& cdn, const std::string& version) {
  return fmt::format(R"({{"status":1,"msg":"","data":{{"force_update_version":"",
      "hot_update_url":["{}"],"hot_update_list":[{{"main":"1.0.0","sub":{}}}]}}}})",
                     cdn, version);
}

std::string HotVersion() { return Preferences::GetString("tovin-local-hot-version"); }

bool Holds(const Files& wanted) {
  return std::ranges::all_of(wanted, [](const auto& file) {
    const std::string path = PatchFolder::Path() + file.first;
    return files::Exists(path) && files::ReadBytes(path) == file.second;
  });
}

class Patch : public SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    server.ServeFolder("/cdn", cdn.Path());
    tovin_space::DownloadManager::retryPause = kPause;
  }

  static constexpr double kPause = 0.01;

  void Publish(const std::string& version, const Files& listed) {
    for (const auto& [name, bytes] : listed) cdn.Write(name, bytes);
    cdn.Write("listsetting/" + version + "/listsetting.zip",
              ZipOf({{"listsetting", ListOf(listed)}}));
    server.Serve("/update", Offer(server.Url("/cdn/"), version));
  }

  void PublishGameRes(const std::string& version, const Files& listed) {
    const std::string folder = "1.0.0/" + version + "/GameRes/";
    for (const auto& [name, bytes] : listed) cdn.Write(folder + name, bytes);
    cdn.Write(folder + "list.settings", ListOf(listed, "x|"));
    server.Serve("/update", Offer(server.Url("/cdn"), version));
  }

  /// The next result that is no progress, as "code payload" with P for the patch folder.
  std::string Next() {
    std::string next;
    EXPECT_TRUE(StepUntil([&] {
      while (next.empty() && seen < results->all.size()) {
        const auto& [code, data] = results->all[seen++];
        if (code != 1102 && code != 1902 && code != 2104) next = fmt::format("{} {}", code, data);
      }
      return !next.empty();
    }));
    return ReplaceAll(next, PatchFolder::Path(), "P");
  }
  std::string Query() { return updates->GetHotUpdateInfo2(server.Url("/update")), Next(); }
  std::string Start() { return updates->StartHotUpdate2(), Next(); }
  static std::string Needs(int size, int code = 1001) {
    return fmt::format(R"({} {{"path":"P","totalSize":{}}})", code, size);
  }

  static constexpr const char* kDone = R"(1101 {"path":"P"})";
  kit::TempFolder cdn;
  Ref<AssetsUpdateHandler> updates = New<AssetsUpdateHandler>();
  size_t seen = 0;
};

TEST_F(Patch, FetchesWhatIsMissingAndDropsOldFilesOnlyAfterSuccess) {
  EXPECT_EQ(Start(), "1002 开始热更新之前，请先调用获取热更新信息接口");
  gameFolder.Write("Packed/listsetting", ListOf({{"packed", "in the app"}}));
  Publish("7", {{"dir/a", "hello"}, {"old", "xy"}, {"empty", ""}, {"packed", "in the app"}});
  // What a killed download of the list left goes with the next one.
  files::Write(PatchFolder::GetCacheDir() + "listsetting.zip.0x5581f0a4c2b0.part", "a killed list");
  EXPECT_EQ(Query(), Needs(7));
  EXPECT_THAT(files::List(PatchFolder::Path(), files::Depth::TopOnly, "*.part"), IsEmpty());
  updates->StartHotUpdate2();
  EXPECT_EQ(results->all.back().second, R"({"downloadSize":0,"totalSize":7,"speed":0})");
  EXPECT_EQ(Start(), "1002 正在下载！");
  EXPECT_EQ(Next(), kDone);
  EXPECT_EQ(HotVersion(), "7");
  EXPECT_FALSE(Preferences::HasKey("dir/a") || Preferences::HasKey("old"));
  EXPECT_EQ(server.Requests("/cdn/dir/a").at(0).Header("Range"), "bytes=0-5");
  EXPECT_FALSE(server.Requests("/cdn/empty").at(0).Header("Range"));

  Publish("8", {{"dir/a", "hello"}, {"new", "abc"}});
  server.Inject("/cdn/new", {.status = 500}, 31);
  EXPECT_EQ(Query(), Needs(3));
  results->then = [&](int code) {
    if (code != 1103) return;
    EXPECT_TRUE(HotVersion() == "7" && Holds({{"old", "xy"}}));
    updates->StartHotUpdate2();
  };
  EXPECT_EQ(Start(), "1103 Pnew网络异常");
  EXPECT_EQ(Next(), kDone);
  EXPECT_TRUE(HotVersion() == "8" && Holds({{"dir/a", "hello"}, {"new", "abc"}}));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + "old"));

  files::Delete(PatchFolder::Path() + "new");
  EXPECT_EQ(Query(), Needs(3));
  files::Write(PatchFolder::Path() + "new", "a");
  EXPECT_EQ(Query(), Needs(3));
}

TEST_F(Patch, SurvivesFaultyTransfersAndGivesUpOnABadDigestOrAFullDisk) {
  tovin_space::DownloadManager::bounds.Set(
      {.response = 15, .stall = 1, .floor = HttpBounds::kFloor, .span = HttpBounds::kSpan});
  const std::string big = RandomBytes(50000);
  const Files listed{{"cut", big}, {"reset", big}, {"whole", big}, {"flip", big}, {"stall", big}};
  Publish("7", listed);
  server.Inject("/cdn/cut", {.truncateAfter = 20000});
  server.Inject("/cdn/reset", {.resetAfter = 20000});
  server.Inject("/cdn/whole", {.ignoreRanges = true, .truncateAfter = 20000});
  server.Inject("/cdn/whole", {.ignoreRanges = true});
  server.Inject("/cdn/flip", {.corruptAt = 9}, 3);
  server.Inject("/cdn/stall", {.stall = server.NewGate(), .stallAfter = 100});
  Query();
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(Holds(listed));
  EXPECT_EQ(server.Requests("/cdn/cut").at(1).Header("Range"), "bytes=20000-50000");

  Publish("8", {{"bad", big}});
  server.Inject("/cdn/bad", {.corruptAt = 9}, 4);
  Query();
  EXPECT_EQ(Start(), "1103 Pbad MD5不正确");
  ASSERT_EQ(symlink("/dev/full", (PatchFolder::Path() + "bad").c_str()), 0);
  EXPECT_EQ(Start(), "1103 Pbad 文件下载异常1");
}

// A byte every 10 ms never pauses for long, but stays under the floor: each such attempt fails as
// a stall does, the next resumes the file, and the 31st such network error ends the job.
TEST_F(Patch, ATrickleFailsItsAttemptAsAStallDoes) {
  using tovin_space::DownloadManager;
  DownloadManager::bounds.Set({.response = 15, .stall = 5, .floor = 1024, .span = 0.2});
  const std::string big = RandomBytes(50000);
  Publish("7", {{"slow", big}});
  server.Inject("/cdn/slow", {.stallAfter = 20000, .trickle = 0.01}, 2);
  Query();
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(Holds({{"slow", big}}));
  const auto requests = server.Requests("/cdn/slow");
  ASSERT_EQ(requests.size(), 3u);
  // What the trickle brought is kept.
  EXPECT_NE(requests[2].Header("Range"), requests[0].Header("Range"));

  const Files trickling{{"t1", big}, {"t2", big}, {"t3", big}, {"t4", big}, {"t5", big}};
  Publish("8", trickling);
  server.Inject("/cdn/t*", {.trickle = 0.01}, kit::HttpTestServer::kAlways);
  Query();
  const double start = MonotonicSeconds();
  EXPECT_THAT(Start(), ::testing::MatchesRegex("1103 Pt[1-5]网络异常"));
  std::cout << "31 trickling attempts ended the job in " << MonotonicSeconds() - start << " s\n";
  // The other four workers were under way when it ended.
  EXPECT_THAT(server.Requests("/cdn/t*").size(),
              ::testing::AllOf(::testing::Ge(31u), ::testing::Le(35u)));
}

// Each answer closes after 100 kB: every try brings bytes, so 40 of them use up none of the 31
// network errors, and each waits its pause.
TEST_F(Patch, TriesThatBringBytesAreProgressAndPauseBetween) {
  const std::string big = RandomBytes(4'000'000);
  Publish("7", {{"cut", big}});
  server.Inject("/cdn/cut", {.truncateAfter = 100'000}, kit::HttpTestServer::kAlways);
  Query();
  const double start = MonotonicSeconds();
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(Holds({{"cut", big}}));
  // Counted by where they start: the client repeats a request by itself when a reused connection
  // gives no answer, from the same byte.
  std::set<std::string> starts;
  for (const kit::ServedRequest& request : server.Requests("/cdn/cut")) {
    starts.insert(request.Header("Range").value_or("bytes=0-"));
  }
  EXPECT_EQ(starts.size(), 40u);
  EXPECT_GE(MonotonicSeconds() - start, 39 * kPause);
}

// The pause after a network error is the worker's, not the file's: the file is queued again at
// once, and the first worker that is free takes it while the one that failed still waits. Each of
// the five workers has a file, and the other four wait for the gate.
TEST_F(Patch, AFileThatFailedIsTakenByAFreeWorkerWhileItsOwnPauses) {
  tovin_space::DownloadManager::retryPause = 1000;
  const kit::Gate gate = server.NewGate();
  const Files listed{{"a", "1"}, {"b1", "22"}, {"b2", "22"}, {"b3", "22"}, {"b4", "22"}};
  Publish("7", listed);
  std::atomic<int> asked = 0;
  std::atomic<bool> isOpen = false, isRetakenAfterOpen = false;
  server.Handle("/cdn/a", [&](const kit::ServedRequest&) {
    if (asked++ == 0) {
      EXPECT_TRUE(server.AwaitRequests(4, "/cdn/b*"));
      return kit::HttpReply{.status = 500};
    }
    isRetakenAfterOpen = isOpen.load();
    return kit::HttpReply{.body = "1"};
  });
  server.Inject("/cdn/b*", {.stall = gate}, kit::HttpTestServer::kAlways);
  Query();
  updates->StartHotUpdate2();
  ASSERT_TRUE(
      StepUntil([&] { return ConsoleText().find("a is queued again") != std::string::npos; }));
  isOpen = true;
  gate.Open();
  EXPECT_EQ(Next(), kDone);
  EXPECT_TRUE(Holds(listed));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(isRetakenAfterOpen);
}

// A file has the time that its listed size takes at the floor, whatever the deadline of a try.
TEST_F(Patch, AFileHasTheTimeThatItsSizeTakes) {
  tovin_space::DownloadManager::bounds.Set(
      {.response = 5, .stall = 5, .floor = 1000, .span = 0.2, .deadline = 0.5});
  const std::string bytes = RandomBytes(3000);
  Publish("7", {{"slow", bytes}});
  server.Inject("/cdn/slow", {.trickle = 0.02, .trickleBytes = 30});
  Query();
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(Holds({{"slow", bytes}}));
  EXPECT_EQ(server.Requests("/cdn/slow").size(), 1u);
}

// A file that its disk has no room for fails before it is written, and so does one of unknown
// length once what came of it nears the free space.
TEST_F(Patch, AFileThatTheDiskCannotTakeFailsBeforeTheDiskIsFull) {
  cdn.Write("huge", "1");
  cdn.Write("listsetting/7/listsetting.zip",
            ZipOf({{"listsetting", "m|huge|1152921504606846976\n"}}));
  server.Serve("/update", Offer(server.Url("/cdn/"), "7"));
  Query();
  EXPECT_EQ(Start(), "1103 Phuge 文件下载异常1");
  EXPECT_THAT(ConsoleText(), HasSubstr("free"));

  const std::string body = RandomBytes(8 << 20);
  cdn.Write("unsized", body);
  cdn.Write("listsetting/8/listsetting.zip",
            ZipOf({{"listsetting", fmt::format("{}|unsized|0\n", Md5Hex(body))}}));
  server.Serve("/update", Offer(server.Url("/cdn/"), "8"));
  server.Inject("/cdn/unsized", {.omitLength = true}, kit::HttpTestServer::kAlways);
  Query();
  fakeDisk = {PatchFolder::Path(), int64_t{7} << 19};
  EXPECT_EQ(Start(), "1103 Punsized 文件下载异常1");
  const std::string left = PatchFolder::Path() + "unsized";
  EXPECT_LE(files::Exists(left) ? files::Size(left) : 0, int64_t{7} << 19);

  // The SDK's own download of a file that neither a list nor its server sizes.
  server.Inject("/cdn/unsized", {.omitLength = true}, kit::HttpTestServer::kAlways);
  std::string outcome;
  const std::vector<DownloadBean> beans{{.url = server.Url("/cdn/unsized"), .localPath = left}};
  TovinNetwork::Instance()->DownloadNew(std::make_shared<DownloadTask>(
      "", beans, [&](const std::string&) { outcome = "ok"; }, nullptr,
      [&](const std::string& error) { outcome = "error " + error; }));
  ASSERT_TRUE(StepUntil([&] { return !outcome.empty(); }));
  EXPECT_THAT(outcome, ::testing::StartsWith("error "));
  EXPECT_LE(files::Exists(left) ? files::Size(left) : 0, int64_t{7} << 19);

  // A list too, and it leaves nothing.
  cdn.Write("listsetting/9/listsetting.zip", ZipOf({{"listsetting", RandomBytes(5 << 20)}}));
  server.Serve("/update", Offer(server.Url("/cdn/"), "9"));
  server.Inject("/cdn/listsetting/9/listsetting.zip", {.omitLength = true});
  files::Delete(left);
  EXPECT_THAT(Query(), ::testing::AllOf(::testing::StartsWith("1003 "), HasSubstr("free")));
  EXPECT_THAT(files::List(PatchFolder::Path(), files::Depth::TopOnly, ".listsetting.zip.*"),
              IsEmpty());
  TakeErrors();
}

TEST_F(Patch, AFileNeverGrowsPastItsListedSize) {
  const std::string big = RandomBytes(50000);
  Publish("7", {{"endless", big}, {"spoilt", big}});
  // Each answer goes on for 256 MiB past the file; the second's also differs from the list.
  server.Inject("/cdn/endless", {.ignoreRanges = true, .overrun = 256 << 20});
  server.Inject("/cdn/spoilt", {.ignoreRanges = true, .corruptAt = 9, .overrun = 256 << 20},
                kit::HttpTestServer::kAlways);
  Query();
  EXPECT_EQ(Start(), "1103 Pspoilt 文件下载异常1");
  EXPECT_EQ(files::Size(PatchFolder::Path() + "spoilt"), 50000);
  EXPECT_TRUE(Holds({{"endless", big}}));
  EXPECT_EQ(server.Requests("/cdn/endless").size(), 1u);
  TakeErrors();
}

TEST_F(Patch, ABackupThatCannotBeWrittenFailsTheJob) {
  dataFolder.Write("TovinGamePatch/list-setting-backup/in the way", "x");
  Publish("7", {{"a", "1"}});
  EXPECT_EQ(Query(), Needs(1));
  for (int start = 0; start < 2; ++start) EXPECT_THAT(Start(), ::testing::StartsWith("1103 "));
}

TEST_F(Patch, AJobRecordsTheVersionOfItsOwnQuery) {
  const kit::Gate gate = server.NewGate();
  server.Inject("/cdn/a", {.stall = gate});
  Publish("7", {{"a", "1"}});
  Query();
  updates->StartHotUpdate2();
  Publish("8", {{"b", "22"}});
  EXPECT_EQ(Query(), Needs(2));
  gate.Open();
  EXPECT_EQ(Next(), kDone);
  EXPECT_EQ(HotVersion(), "7");
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(HotVersion() == "8" && Holds({{"b", "22"}}));
}

TEST_F(Patch, BadRepliesAndHostileNamesEndAsResults) {
  const std::string outside = dataFolder.Write("outside", "mine");
  EXPECT_EQ(Query(), "1002 HTTP/1.1 404 Not Found");
  const Files replies{{"<html>", "1002 数据解析错误"},
                      {R"({"status":"0","msg":"closed","data":null})", "1002 closed"},
                      {R"({"status":1,"msg":"","data":{}})", "1002 GET_GAME_UPDATE_INFO_FAILED"},
                      {Offer(server.Url("/cdn"), "\"\""), Needs(0)},
                      {Offer(server.Url("/cdn"), "7"), "1003 HTTP/1.1 404 Not Found"}};
  for (const auto& [reply, result] : replies) {
    server.Serve("/update", reply);
    EXPECT_EQ(Query(), result);
  }

  const Files hostile{{"../outside", "x"}, {"..\\outside", "x"}, {outside, "x"}};
  for (const auto& entry : hostile) {
    cdn.Write("listsetting/7/listsetting.zip", ZipOf({entry}));
    EXPECT_EQ(Query(), Needs(0));
  }
  // A refused archive writes nothing, not even the entries before the one that it is refused for.
  cdn.Write("listsetting/7/listsetting.zip",
            ZipOf({{"listsetting", ListOf({{"a", "1"}})}, {"../outside", "x"}}));
  EXPECT_EQ(Query(), Needs(0));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + "listsetting"));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + "listsetting.zip"));
  // So does a list archive far beyond any real one, before its directory costs a frame.
  Files crowd{{"listsetting", ListOf({{"a", "1"}})}};
  for (int entry = 0; entry < 64; ++entry) crowd.emplace_back(std::to_string(entry), "");
  cdn.Write("listsetting/7/listsetting.zip", ZipOf(crowd));
  EXPECT_EQ(Query(), Needs(0));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + "listsetting"));
  EXPECT_FALSE(files::Exists(PatchFolder::Path() + "listsetting.zip"));
  cdn.Write("listsetting/7/listsetting.zip", ZipOf({{"listsetting", ListOf(hostile) + "m|n|big"}}));
  files::Write(PatchFolder::Path() + "list-setting-backup", ListOf(hostile));
  EXPECT_EQ(Query(), Needs(0));
  EXPECT_EQ(files::ReadBytes(outside), "mine");

  // Sizes that would add up past the largest number, and one below 0, which is refused.
  const std::string huge = "m|huge1|9223372036854775807\nm|huge2|9223372036854775807\nm|less|-5\n";
  cdn.Write("listsetting/7/listsetting.zip", ZipOf({{"listsetting", huge}}));
  EXPECT_EQ(Query(), R"(1001 {"path":"P","totalSize":9223372036854775807})");
}

// At its bound a list is taken; one line past it is refused as a list that cannot be read is, and
// the patch installed before stays whole.
TEST_F(Patch, AListIsBoundInLinesInEveryFlow) {
  LIST_MAX_LINES = 3;
  const Files three{{"a", "1"}, {"b", "22"}, {"c", "333"}};
  Files four = three;
  four.emplace_back("d", "4444");
  Publish("7", {{"kept", "k"}});
  EXPECT_EQ(Query(), Needs(1));
  EXPECT_EQ(Start(), kDone);

  struct Flow {
    std::function<std::string(const Files&)> query;
    std::string refused;
    std::vector<const char*> lists;
  };
  const Flow flows[] = {
      {[&](const Files& listed) { return Publish("8", listed), Query(); },
       Needs(0),
       {"listsetting", "listsetting.zip"}},
      {[&](const Files& listed) {
         PublishGameRes("8", listed);
         return updates->GetHotUpdateInfo(server.Url("/update")), Next();
       },
       Needs(0),
       {"list-setting.txt"}},
      {[&](const Files& listed) {
         PublishGameRes("9", listed);
         return updates->GetGameResUpdataInfo(server.Url("/update"), "9"), Next();
       },
       "1802 list.setting 文件错误",
       {"zip_list_setting.txt"}},
  };
  for (const Flow& flow : flows) {
    EXPECT_THAT(flow.query(three), EndsWith(R"("totalSize":6})"));
    EXPECT_EQ(flow.query(four), flow.refused);
    EXPECT_THAT(ConsoleText(), HasSubstr("the list has 4 lines, more than the 3 allowed"));
    // The first flow's query then wipes the folder, as under any app version that it has not seen.
    if (&flow == &flows[0]) EXPECT_TRUE(Holds({{"kept", "k"}}));
    // A refused list leaves nothing of itself.
    int64_t left = 0;
    for (const char* name : flow.lists) {
      const std::string path = PatchFolder::Path() + name;
      if (files::Exists(path)) left += files::Size(path);
    }
    std::cout << "a list refused for its lines left " << left << " bytes\n";
    EXPECT_EQ(left, 0);
  }
}

// 3 kB a second pass a floor of 2 kB: a list of an announced 6 kB takes the two seconds that it
// needs, far past the deadline of a call.
TEST_F(Patch, AListOverTheFloorTakesTheTimeThatItsSizeTakes) {
  engine::WebRequest::defaultBounds.Set({.response = 5, .stall = 5, .floor = 2000, .span = 0.2});
  TovinNetwork::deadline = 0.5;
  Files listed;
  for (int file = 0; file < 300; ++file) listed.emplace_back(Md5Hex(std::to_string(file)), "x");
  Publish("7", listed);
  const std::string list = "/cdn/listsetting/7/listsetting.zip";
  ASSERT_GT(files::Size(cdn.Path(list.substr(5))), 6000);
  server.Inject(list, {.trickle = 0.01, .trickleBytes = 30});
  const double start = MonotonicSeconds();
  EXPECT_EQ(Query(), Needs(300));
  std::cout << "a list of " << files::Size(cdn.Path(list.substr(5)))
            << " bytes at 3000 B/s came in " << MonotonicSeconds() - start << " s\n";
}

// A list whose connection is lost goes on from where it stopped, within the query and at the next
// launch, from a partial file with a name of its own; one that another holds is left alone.
TEST_F(Patch, AListResumesWhereItStopped) {
  TovinNetwork::listRetryPause = 0.01;
  Files listed;
  for (int file = 0; file < 200; ++file) listed.emplace_back(Md5Hex(std::to_string(file)), "x");
  Publish("7", listed);
  const std::string list = "/cdn/listsetting/7/listsetting.zip";
  const std::string zip = files::ReadBytes(cdn.Path(list.substr(5)));
  server.Inject(list, {.resetAfter = 3000});
  EXPECT_EQ(Query(), Needs(200));
  EXPECT_EQ(server.Requests(list).back().Header("Range"), "bytes=3000-");

  // What a killed launch left.
  const std::string target = PatchFolder::Path() + "listsetting.zip";
  const std::string partial = ResumableFetch::PartialPath(target, server.Url(list));
  files::Write(partial, zip.substr(0, 1234));
  const std::string other = ResumableFetch::PartialPath(target, server.Url("/cdn/listsetting/6/x"));
  files::Write(other, "of another version");
  EXPECT_EQ(Query(), Needs(200));
  EXPECT_EQ(server.Requests(list).back().Header("Range"), "bytes=1234-");
  EXPECT_FALSE(files::Exists(partial) || files::Exists(other));

  // A second copy of the game downloads the same list.
  files::Write(partial, "held");
  const int held = ::open(partial.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Query(), Needs(200));
  EXPECT_FALSE(server.Requests(list).back().Header("Range"));
  EXPECT_EQ(files::ReadBytes(partial), "held");
  ::close(held);

  // What a killed second copy left under its number goes with the next download of the list.
  files::Delete(partial);
  const std::string second = ResumableFetch::PartialPath(target, server.Url(list), 1);
  files::Write(second, "of a killed second copy");
  EXPECT_EQ(Query(), Needs(200));
  EXPECT_FALSE(files::Exists(second) || files::Exists(partial));
}

// Each flow reads, parses and compares its lists on a worker, and the main flow installs its patch
// there too; their log lines tell where they ran, and the results are the same.
TEST_F(Patch, EveryFlowWorksOutItsListOffTheMainThread) {
  std::mutex lock;
  std::vector<std::pair<std::string, bool>> lines;
  const int listener = Console::AddListener([&](Console::Level, std::string_view message) {
    const std::lock_guard held(lock);
    lines.emplace_back(message, MainThread::IsCurrent());
  });
  const ScopeExit remove([&] { Console::RemoveListener(listener); });
  const Files listed{{"a", "1"}, {"b", "22"}};
  gameFolder.Write("Packed/listsetting", ListOf({{"packed", "p"}}));
  cdn.Write("listsetting/7/listsetting.zip",
            ZipOf({{"listsetting", ListOf(listed) + ListOf({{"packed", "p"}}) + "m|bad|x\n"}}));
  for (const auto& [name, bytes] : listed) cdn.Write(name, bytes);
  server.Serve("/update", Offer(server.Url("/cdn/"), "7"));
  EXPECT_EQ(Query(), Needs(3));
  // The install too reads the backup, and writes it, on a worker.
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(HotVersion() == "7" && Holds(listed));
  PublishGameRes("7", listed);
  cdn.Write("1.0.0/7/GameRes/list.settings", ListOf(listed, "x|") + "x|m|bad|x\n");
  updates->GetHotUpdateInfo(server.Url("/update"));
  EXPECT_EQ(Next(), Needs(3));
  updates->GetGameResUpdataInfo(server.Url("/update"), "7");
  EXPECT_EQ(Next(), Needs(3, 1801));

  const std::lock_guard held(lock);
  const auto where = [&](std::string_view text) {
    std::vector<bool> onMain;
    for (const auto& [line, isMain] : lines) {
      if (line.find(text) != std::string::npos) onMain.push_back(isMain);
    }
    return onMain;
  };
  EXPECT_THAT(where("list.settings 解析出错: "), ElementsAre(false, false, false));
  EXPECT_THAT(where("list-setting-backup is not exist"), ElementsAre(false, false));
}

// A flow's worker answers its queries in the order asked, and so the last query's answer stays,
// though the first one's list is far longer and takes far longer to work out.
TEST_F(Patch, EveryFlowAnswersItsQueriesInTheOrderAsked) {
  constexpr int kLong = 100000;
  LIST_MAX_LINES = kLong + 1;
  const auto longList = [&](std::string_view prefix, std::string_view marker) {
    // A malformed first line is logged as soon as a worker has read the list.
    std::string list = fmt::format("{}m|{}|x\n", prefix, marker);
    for (int file = 0; file < kLong; ++file) {
      list += fmt::format("{}{:032}|long/file{}|1\n", prefix, file, file);
    }
    return list;
  };
  struct Flow {
    std::function<void(const std::string& version, const std::string& marker)> publishLong;
    std::function<void(const std::string& version)> publishShort;
    std::function<void(const std::string& version)> query;
    int code;
    std::function<void()> start;
  };
  const std::string update = server.Url("/update");
  const Flow flows[] = {
      {[&](const std::string& version, const std::string& marker) {
         cdn.Write("listsetting/" + version + "/listsetting.zip",
                   ZipOf({{"listsetting", longList("", marker)}}));
         server.Serve("/update", Offer(server.Url("/cdn/"), version));
       },
       [&](const std::string& version) { Publish(version, {{"b", "22"}}); },
       [&](const std::string&) { updates->GetHotUpdateInfo2(update); }, 1001,
       [&] { EXPECT_EQ(Start(), kDone); }},
      {[&](const std::string& version, const std::string& marker) {
         cdn.Write("1.0.0/" + version + "/GameRes/list.settings", longList("x|", marker));
         server.Serve("/update", Offer(server.Url("/cdn"), version));
       },
       [&](const std::string& version) { PublishGameRes(version, {{"b", "22"}}); },
       [&](const std::string&) { updates->GetHotUpdateInfo(update); }, 1001,
       [&] {
         updates->StartHotUpdate();
         EXPECT_EQ(Next(), kDone);
       }},
      {[&](const std::string& version, const std::string& marker) {
         cdn.Write("1.0.0/" + version + "/GameRes/list.settings", longList("x|", marker));
         server.Serve("/update", Offer(server.Url("/cdn"), version));
       },
       [&](const std::string& version) { PublishGameRes(version, {{"b", "22"}}); },
       [&](const std::string& version) { updates->GetGameResUpdataInfo(update, version); }, 1801,
       nullptr},
  };
  for (size_t row = 0; row < std::size(flows); ++row) {
    const Flow& flow = flows[row];
    const std::string first = std::to_string(20 + 2 * row), second = std::to_string(21 + 2 * row);
    // The first query of a flow may wipe the folder.
    if (files::Exists(PatchFolder::Path() + "b")) files::Delete(PatchFolder::Path() + "b");
    flow.publishShort(first);
    flow.query(first);
    EXPECT_EQ(Next(), Needs(2, flow.code));

    const std::string marker = fmt::format("marker{}", row);
    flow.publishLong(first, marker);
    flow.query(first);
    ASSERT_TRUE(StepUntil([&] { return ConsoleText().find(marker) != std::string::npos; }));
    flow.publishShort(second);
    flow.query(second);
    ASSERT_EQ(Next(), Needs(kLong, flow.code)) << "row " << row;
    ASSERT_EQ(Next(), Needs(2, flow.code)) << "row " << row;
    if (!flow.start) continue;
    flow.start();
    EXPECT_TRUE(HotVersion() == second && Holds({{"b", "22"}})) << "row " << row;
  }
  TakeErrors();
}

// What a query keeps, and what a failed job leaves, is near the list's own size, however many of
// its files are needed.
TEST_F(Patch, HoldsLittleMoreThanItsListBeforeAndAfterAFailedJob) {
  SdkLog::EnableLog(false);
  server.Inject("/cdn/some/*", {.status = 500}, kit::HttpTestServer::kAlways);
  const auto publish = [&](int files) {
    std::string list;
    for (int file = 0; file < files; ++file) {
      list += fmt::format("{:032}|some/folder/of/the/game/file{}.bundle|{}\n", file, file, file);
    }
    cdn.Write("listsetting/7/listsetting.zip", ZipOf({{"listsetting", list}}));
    server.Serve("/update", Offer(server.Url("/cdn/"), "7"));
    return static_cast<int64_t>(list.size());
  };
  // The first query and job set up what lasts.
  publish(10);
  Query();
  Start();
  const int64_t size = publish(20000);
  const int64_t before = kit::AllocatedBytes();
  EXPECT_THAT(Query(), ::testing::StartsWith("1001 "));
  EXPECT_LT(kit::AllocatedBytes() - before, 3 * size);
  EXPECT_THAT(Start(), ::testing::StartsWith("1103 "));
  EXPECT_LT(kit::AllocatedBytes() - before, 3 * size);
}

// A list that never comes, or comes a byte at a time, ends each flow's query in its failure.
TEST_F(Patch, ASilentOrTricklingListEndsTheQuery) {
  engine::WebRequest::defaultBounds.Set({.response = 0.3, .stall = 30, .floor = 1000, .span = 0.3});
  struct Flow {
    std::function<void()> query;
    std::string list;
    int code;
  };
  const std::string update = server.Url("/update");
  const Flow flows[] = {
      {[&] { updates->GetHotUpdateInfo2(update); }, "/cdn/listsetting/7/listsetting.zip", 1003},
      {[&] { updates->GetHotUpdateInfo(update); }, "/cdn/1.0.0/7/GameRes/list.settings", 1003},
      {[&] { updates->GetGameResUpdataInfo(update, "7"); }, "/cdn/1.0.0/7/GameRes/list.settings",
       1802},
  };
  Publish("7", {{"a", "1"}});
  PublishGameRes("7", {{"a", "1"}});
  for (const Flow& flow : flows) {
    for (const bool trickles : {false, true}) {
      server.Inject(flow.list, trickles ? kit::HttpFault{.trickle = 0.05}
                                        : kit::HttpFault{.stall = server.NewGate()});
      const double start = MonotonicSeconds();
      flow.query();
      const std::string result = Next();
      EXPECT_LT(MonotonicSeconds() - start, 5);
      EXPECT_THAT(result, testing::StartsWith(std::to_string(flow.code) + " "));
      EXPECT_THAT(result, HasSubstr(trickles ? "under the floor" : "did not answer"));
    }
  }
}

TEST_F(Patch, AForcedUpdateStopsTheFlowAndAnotherPackageIsToldOnce) {
  server.Serve("/update", R"({"status":1,"msg":"","data":{"force_update_version":"1.0.0.0",
      "force_update_url":"http://a/b","force_update_type":"download","force_update_notice":"n"}})");
  std::string installed;
  SdkHooks::downloadAndInstallApk = [&](auto& version, auto& url) { installed = version + url; };
  EXPECT_EQ(Query(), "1111 ");
  Replay("click RightBtn");
  EXPECT_EQ(installed, "1.0.0.0http://a/b");
  EXPECT_EQ(Query(), "1111 ");
  Replay("click LeftBtn");
  EXPECT_TRUE(Application::IsQuitRequested());

  results->all.clear();
  SendResult(101, "");
  Preferences::SetString("current_pack_version", "0.9");
  SendResult(101, "");
  SendResult(101, "");
  EXPECT_THAT(results->all, ::testing::Contains(::testing::Key(1112)).Times(1));
}

TEST_F(Patch, TheFirstFlowWipesOnceAndFollowsChangedDigests) {
  const std::string stale = dataFolder.Write("TovinGamePatch/stale", "x");
  // Else the zip flow would take the archives that the wipe deleted as unpacked.
  Preferences::SetString("zip_list_md5", "old");
  Preferences::SetString("decompressed_files", "|res.zip");
  for (const auto& [version, bytes] : Files{{"7", "one"}, {"8", "two"}}) {
    PublishGameRes(version, {{"a", bytes}, {"same", "1234"}});
    updates->GetHotUpdateInfo(server.Url("/update"));
    EXPECT_EQ(Next(), Needs(version == "7" ? 7 : 3));
    updates->StartHotUpdate();
    EXPECT_EQ(Next(), kDone);
    EXPECT_TRUE(HotVersion() == version && Holds({{"a", bytes}, {"same", "1234"}}));
  }
  EXPECT_FALSE(files::Exists(stale));
  EXPECT_EQ(Preferences::GetString("zip_list_md5") + Preferences::GetString("decompressed_files"),
            "");
}

TEST_F(Patch, TheZipFlowUnpacksEachArchiveOnceOverSeveralFrames) {
  const std::string big(900000, 'z');
  const std::string zip = ZipOf({{"d\\big", big}, {"small", "s"}});
  PublishGameRes("3", {{"res.ZIP", zip}});
  for (const int size : {static_cast<int>(zip.size()), 0}) {
    updates->GetGameResUpdataInfo(server.Url("/update"), "3");
    EXPECT_EQ(Next(), Needs(size, 1801));
    updates->StartDownloadGameRes();
    EXPECT_EQ(Next(), R"(1901 {"path":"P"})");
    EXPECT_EQ(Next(), "2102 START_UNZIP");
    EXPECT_EQ(Next(), R"(2101 {"path":"P"})");
  }
  EXPECT_TRUE(Holds({{"d/big", big}, {"small", "s"}}));
  EXPECT_THAT(results->all, ::testing::Contains(::testing::Key(2104)).Times(3));
  EXPECT_THAT(Preferences::GetString("decompressed_files"), EndsWith("|res.ZIP"));

  files::Write(PatchFolder::Path() + "junk.zip", "no archive");
  // The list is read on a worker, so the answers come in later frames.
  updates->StartDownloadGameRes();
  EXPECT_TRUE(StepUntil([&] { return results->all.back().first == 2103; }));
  updates->ClearCache2();
  EXPECT_FALSE(files::FolderExists(PatchFolder::Path()));
  seen = results->all.size();
  updates->StartDownloadGameRes();
  EXPECT_EQ(Next(), "1903 解析文件异常");
  EXPECT_THAT(ConsoleText(), HasSubstr("list.setting is not exist,so do not need download patch"));
}

TEST_F(Patch, ARunningJobKeepsItsFilesAndAnotherIsRefused) {
  const kit::Gate gate = server.NewGate();
  PublishGameRes("3", {{"res.zip", ZipOf({{"a", RandomBytes(50000)}})}});
  server.Inject("/cdn/1.0.0/3/GameRes/res.zip", {.stall = gate, .stallAfter = 100});
  updates->GetGameResUpdataInfo(server.Url("/update"), "3");
  Next();
  updates->StartDownloadGameRes();
  const std::string partial = PatchFolder::Path() + "res.zip";
  ASSERT_TRUE(StepUntil([&] { return files::Exists(partial) && files::Size(partial) >= 100; }));
  // The list's digest is new, yet the running job's files stay.
  updates->StartDownloadGameRes();
  EXPECT_TRUE(files::Exists(partial));

  Publish("7", {{"b", "x"}});
  EXPECT_EQ(Query(), Needs(1));
  EXPECT_EQ(Start(), "1103 当前已有下载任务，本次下载无效!");
  gate.Open();
  EXPECT_EQ(Next(), R"(1901 {"path":"P"})");
  EXPECT_EQ(Next(), "2102 START_UNZIP");
  EXPECT_EQ(Next(), R"(2101 {"path":"P"})");
  EXPECT_EQ(Start(), kDone);
}

TEST_F(Patch, ResumesFromARealServer) {
  const Files listed{{"a b", RandomBytes(300000)}, {"c", "small"}};
  Publish("7", listed);
  const kit::NginxServer nginx(cdn.Path());
  server.Serve("/update", Offer(nginx.Url(), "7"));
  dataFolder.Write("TovinGamePatch/a b", listed[0].second.substr(0, 1000));
  // Only a resumed transfer can still end in the right digest.
  cdn.Write("a b", std::string(1000, '!') + listed[0].second.substr(1000));
  Query();
  EXPECT_EQ(Start(), kDone);
  EXPECT_TRUE(Holds(listed));
}

Files FilesOf(int version) {
  Files listed;
  for (int age = 0; age < 4; ++age) {
    const std::string name = fmt::format("f{}", version * 2 + age);
    listed.emplace_back(name, ReplaceAll(std::string(5000, '.'), ".", name));
  }
  return listed;
}

/// Starts itself again as a game that patches on and on, and kills that.
class PatchKill : public Patch {
 protected:
  PatchKill() {
    if (serverUrl) settings.dataFolder = std::getenv("PATCH_DATA");
  }

  void PatchUntilKilled() {
    SdkLog::EnableLog(false);
    for (;;) {
      const int version = std::atoi(HotVersion().c_str());
      ASSERT_TRUE(version == 0 || Holds(FilesOf(version)));
      Console::Log("whole");
      updates->GetHotUpdateInfo2(fmt::format("{}/update?v={}", serverUrl, version + 1));
      Next();
      ASSERT_EQ(Start(), kDone);
      ASSERT_EQ(HotVersion(), std::to_string(version + 1));
      Console::Log("installed");
    }
  }

  /// Patches once, and says when half of the files have come.
  void PatchOnce(int files) {
    SdkLog::EnableLog(false);
    updates->GetHotUpdateInfo2(std::string(serverUrl) + "/update");
    Console::Log(Next());
    results->then = [&, half = false](int code) mutable {
      const auto& [last, data] = results->all.back();
      if (code == 1102 && !half && Json::Parse(data).At("downloadSize").AsInteger() >= files / 2) {
        half = true;
        Console::Log("half");
      }
    };
    updates->StartHotUpdate2();
    ASSERT_TRUE(StepUntil([] { return false; }, 600));
  }

  const char* const serverUrl = std::getenv("PATCH_SERVER");
};

// A game stopped in the background while its list comes, whose server drops the connection
// meanwhile, goes on with the list where it stopped once it runs again.
TEST_F(PatchKill, AListGoesOnAfterTheGameWasStopped) {
  if (serverUrl) {
    engine::WebRequest::defaultBounds.Set({.response = 5, .stall = 5, .floor = 2000, .span = 0.2});
    TovinNetwork::deadline = 0.5;
    TovinNetwork::listRetryPause = 0.01;
    updates->GetHotUpdateInfo2(std::string(serverUrl) + "/update");
    return Console::Log("outcome " + Next());
  }
  Files listed;
  for (int file = 0; file < 300; ++file) listed.emplace_back(Md5Hex(std::to_string(file)), "x");
  Publish("7", listed);
  const std::string list = "/cdn/listsetting/7/listsetting.zip";
  server.Inject(list, {.resetAfter = 3000, .trickle = 0.01, .trickleBytes = 30});
  server.Inject(list, {.trickle = 0.01, .trickleBytes = 30});
  kit::ChildProcess game(
      {kit::ThisProgram(), "--gtest_filter=PatchKill.AListGoesOnAfterTheGameWasStopped"},
      {"PATCH_SERVER=" + server.Url(), "PATCH_DATA=" + cdn.Path("data"), "TMPDIR=" + cdn.Path()});
  // Once the game has the headers, and so the time that the announced list takes.
  ASSERT_TRUE(server.AwaitRequests(1, list));
  usleep(500'000);
  game.Signal(SIGSTOP);
  // The server sends its 3000 bytes within a second, and drops the connection.
  usleep(3'000'000);
  game.Signal(SIGCONT);
  const double continued = MonotonicSeconds();
  ASSERT_TRUE(game.WaitForText("outcome ")) << game.Output() << game.Errors();
  std::cout << "the list was in " << MonotonicSeconds() - continued << " s after the stop\n";
  EXPECT_THAT(game.Output() + game.Errors(), HasSubstr("outcome " + Needs(300)));
  // The client may repeat a request by itself when a reused connection gives no answer.
  const std::vector<kit::ServedRequest> asked = server.Requests(list);
  ASSERT_GE(asked.size(), 2u);
  EXPECT_THAT(asked.back().Header("Range").value_or(""),
              ::testing::MatchesRegex("bytes=[1-9][0-9]*-"));
  EXPECT_EQ(game.Wait(), 0);
}

// Files come a little slower than frames, so that each is reported in the frame after it has come;
// a kill halfway loses the marks of the last quarter second or so, and those files are needed
// again (and checked by their digest), but no others.
TEST_F(PatchKill, AKilledPatchLosesTheMarksOfItsLastFilesAtMost) {
  constexpr int kFiles = 300;
  if (serverUrl) return PatchOnce(kFiles);
  Files listed;
  for (int file = 0; file < kFiles; ++file) listed.emplace_back(fmt::format("f{}", file), "x");
  Publish("7", listed);
  server.Handle("/cdn/f*", [](const kit::ServedRequest&) {
    usleep(150'000);
    return kit::HttpReply{.body = "x"};
  });
  const std::string data = cdn.Path("data");
  const auto launch = [&] {
    return std::make_unique<kit::ChildProcess>(
        std::vector<std::string>{
            kit::ThisProgram(),
            "--gtest_filter=PatchKill.AKilledPatchLosesTheMarksOfItsLastFilesAtMost"},
        std::vector<std::string>{"PATCH_SERVER=" + server.Url(), "PATCH_DATA=" + data,
                                 "TMPDIR=" + cdn.Path()});
  };
  const auto game = launch();
  ASSERT_TRUE(game->WaitForText("half")) << game->Output();
  game->Signal(SIGKILL);
  ASSERT_EQ(game->Wait(), 128 + SIGKILL);

  int whole = 0;
  for (const auto& [name, bytes] : listed) {
    const std::string file = data + "/TovinGamePatch/" + name;
    whole += files::Exists(file) && files::ReadBytes(file) == bytes ? 1 : 0;
  }
  const auto next = launch();
  ASSERT_TRUE(next->WaitForText("\"totalSize\":")) << next->Output();
  const std::string output = next->Output() + next->Errors();
  const int needed = std::stoi(output.substr(output.find("\"totalSize\":") + 12));
  next->Signal(SIGKILL);
  const int lost = whole - (kFiles - needed);
  std::cout << whole << " files were whole at the kill, and " << lost
            << " of them had lost their marks\n";
  EXPECT_GE(whole, kFiles / 2);
  EXPECT_LE(lost, 30);
}

TEST_F(PatchKill, EveryLaunchFindsAWholeVersion) {
  if (serverUrl) return PatchUntilKilled();
  server.Handle("/update", [&](const kit::ServedRequest& request) {
    const std::string version = *request.Field("v");
    const Files listed = FilesOf(std::stoi(version));
    for (const auto& [name, bytes] : listed) server.Serve("/cdn/" + name, bytes);
    server.Serve("/cdn/listsetting/" + version + "/*", ZipOf({{"listsetting", ListOf(listed)}}));
    return kit::HttpReply{.body = Offer(server.Url("/cdn"), version)};
  });

  std::mt19937 random(1);
  for (int launch = 0; launch <= 100; ++launch) {
    kit::ChildProcess game(
        {kit::ThisProgram(), "--gtest_filter=PatchKill.EveryLaunchFindsAWholeVersion"},
        {"PATCH_SERVER=" + server.Url(), "PATCH_DATA=" + cdn.Path("data"), "TMPDIR=" + cdn.Path()});
    ASSERT_TRUE(game.WaitForText(launch < 100 ? "whole" : "installed")) << game.Output();
    usleep(random() % 200000);
    game.Signal(SIGKILL);
    ASSERT_EQ(game.Wait(), 128 + SIGKILL) << game.Output();
  }
}

}  // namespace
}  // namespace ostrel::sdk_infra
