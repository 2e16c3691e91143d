/*
 * Downloads lists of files from a local test server into a temporary folder, then checks what
 * landed on disk, which indexes failed and what the console says. A test first gives the server
 * its answers and faults, sets limits on the shared Downloader instance where it needs them, and
 * then starts its lists. Frames are stepped until the downloader is idle, and its callbacks fill
 * the fixture's records meanwhile. Server request counts show how often a file was tried.
 */
#include "core/download/downloader.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/workers.h"
#include "core/core_test.h"
#include "engine/device/web_request.h"
#include "kit/http_test_server.h"
#include "kit/small_disk.h"

namespace ostrel::core {
namespace {

using testing::UnorderedElementsAre;

// The callbacks write into these members through this, so the lists have to end while the fixture
// lives. Finished lists add up in completed, while failed is overwritten by each list that
// completes and has to be checked before the next one ends.
class Downloads : public CoreTest {
 protected:
  void Start(std::string name, Lines paths) { Start(name, server.Url("/"), paths); }
  void Start(std::string name, std::string root, Lines paths) {
    Downloader::Start(
        name, root, paths, saved.Path("files/"),
        [this](const std::string&, int running, int, int, int) { progress.push_back(running); },
        [this](const std::string& name, const std::vector<int>& indexes, int downloaded,
               int total) {
          completed.push_back(fmt::format("{} {}/{}", name, downloaded, total));
          failed = indexes;
        });
  }
  void Finish() {
    ASSERT_TRUE(StepUntil([] { return Downloader::Instance().IsIdle(); }));
  }
  // Lists the whole temporary folder rather than only files/, so that a file which escaped the
  // target or a leftover part file shows up as well. The names keep their leading slash, as in
  // "/files/kept".
  Lines Files() const {
    Lines names = files::List(saved.Path(), files::Depth::Recursive);
    for (std::string& name : names) name.erase(0, saved.Path().size());
    return names;
  }

  kit::HttpTestServer server;
  kit::TempFolder saved;
  std::vector<int> progress;
  std::vector<int> failed;
  Lines completed;
};

// The empty list completes at once with 0/0, yet must be reported after the first one. Indexes of
// failed files count from 0 in Lua too, hence "[0]" for "missing".
TEST_F(Downloads, AScriptFetchesListsOneAfterTheOther) {
  server.Serve("/a.txt", "abc");
  // A body of nothing but zero bytes would come out empty if it were handled as a C string
  // anywhere on its way.
  server.Serve("/deep/b.bin", std::string(5000, '\0'));
  Lua()->Globals()->Set("root", server.Url("/"));
  Lua()->Globals()->Set("folder", saved.Path() + "/");
  RunLua(R"(
    local Utils, done = Host.Ostrel.Utils, {}
    local function note(name, failed, downloaded, total)
      done[#done + 1] = ("%s [%s] %d/%d"):format(name, table.concat(failed), downloaded, total)
    end
    Utils.Downloader.Instance:Stop()
    Utils.Downloader.Start("one", root, {"missing", "a.txt", "deep/b.bin"}, folder, nil, note)
    Utils.Downloader.Start("two", root, {}, folder, nil, note)
    waitUntil(function() return Utils.Downloader.Instance:IsIdle() end)
    assertEqual(table.concat(done, ", "), "one [0] 2/3, two [] 0/0")
    assertEqual(Utils.Md5Utils.GetMd5("abc"), "900150983cd24fb0d6963f7d28e17f72")
    assertEqual(Utils.Md5Utils.GetMd5(Utils.FileEntry(folder .. "a.txt")), Utils.Md5Utils.GetMd5("abc"))
  )");
  EXPECT_EQ(files::Size(saved.Path("deep/b.bin")), 5000);
  // The retry count is left at its default here, which makes three attempts before a file counts
  // as failed.
  EXPECT_EQ(server.Requests("/missing").size(), 3u);
  EXPECT_THAT(ConsoleText(), testing::AllOf(HasSubstr("Fail 0: missing"), HasSubstr("one:1/2/3")));
  // Each failed attempt names its address and the answer's status.
  EXPECT_THAT(ConsoleText(),
              HasSubstr("Waining:" + server.Url("/missing") + "</color>\nHTTP/1.1 404"));
}

TEST_F(Downloads, ABrokenTransferIsRetriedAndNeverHarmsTheOldFile) {
  saved.Write("files/kept", "old");
  // What a killed run left beside a file goes with the next download of it.
  saved.Write("files/mended.4242-1.part", "half of a killed download");
  server.Serve("/*", std::string(3000, 'x'));
  // 2000 of the 3000 bytes do arrive on every attempt, so writing straight into the target would
  // destroy "old".
  server.Inject("/kept", {.truncateAfter = 2000}, kit::HttpTestServer::kAlways);
  // Only two attempts are cut short, so the third and last one of the default three brings the
  // whole file.
  server.Inject("/mended", {.truncateAfter = 10}, 2);
  Start("t", {"mended", "kept"});
  Finish();
  EXPECT_THAT(failed, ElementsAre(1));
  EXPECT_THAT(Files(), ElementsAre("/files/kept", "/files/mended"));
  EXPECT_EQ(files::ReadBytes(saved.Path("files/kept")), "old");
  EXPECT_EQ(files::Size(saved.Path("files/mended")), 3000);
}

// No size is listed, so an endless body stops at the bound of every body and leaves no file,
// while a file that the server announces may be longer than that bound.
TEST_F(Downloads, AnEndlessBodyFailsAtTheBodyBoundAndLeavesNothing) {
  server.Serve("/*", "body");
  server.Serve("/large", std::string(300000, 'l'));
  server.Inject("/endless", {.overrun = 256 << 20}, kit::HttpTestServer::kAlways);
  // The bound is a static of all requests. With 100000 bytes, the 256 MiB overrun is cut off,
  // while the 300000 bytes of "/large" pass because their length is announced.
  engine::WebRequest::defaultBodyLimit = 100000;
  Start("t", {"endless", "short", "large"});
  Finish();
  EXPECT_THAT(failed, ElementsAre(0));
  EXPECT_EQ(server.Requests("/endless").size(), 3u);
  EXPECT_THAT(Files(), UnorderedElementsAre("/files/short", "/files/large"));
  EXPECT_EQ(files::Size(saved.Path("files/large")), 300000);
}

// On a disk of 1 MiB, a file of 3 MiB fails before a byte is written when it is announced, and as
// it grows when it is not, and neither leaves anything; a smaller one lands.
TEST_F(Downloads, AFileThatTheDiskCannotTakeFailsAndLeavesNothing) {
  server.Serve("/*", std::string(3 << 20, 'l'));
  server.Serve("/small", std::string(600'000, 's'));
  server.Inject("/chunked", {.omitLength = true}, kit::HttpTestServer::kAlways);
  // The disk covers only the target folder. Its 1048576 bytes hold the small file but not the
  // 3145728 of the others.
  const kit::SmallDisk disk(saved.Path("files"), 1 << 20);
  Downloader::Instance().SetRetryCount(1);
  Downloader::Instance().SetMaxThreadSize(1);  // so that none takes another's room
  Start("t", {"announced", "chunked", "small"});
  Finish();
  EXPECT_THAT(failed, UnorderedElementsAre(0, 1));
  EXPECT_THAT(Files(), ElementsAre("/files/small"));
  // The free space must match to the byte, which shows that the two failed files gave back all
  // that they took.
  EXPECT_EQ(disk.Free(), (1 << 20) - 600'000);
  // The first message belongs to the announced file, refused by its length, the second to the
  // chunked one, refused while it grows.
  EXPECT_THAT(ConsoleText(), HasSubstr("needs 3145728 bytes, and its disk has 1048576 free"));
  EXPECT_THAT(ConsoleText(), HasSubstr("bytes more, and its disk has"));
}

// Silence runs into the timeout, and a trickle into the speed floor.
TEST_F(Downloads, ASilentOrTricklingServerFailsTheAttempt) {
  server.Serve("/*", std::string(2000, 'b'));
  // Nobody opens this gate, so only the timeout can end the request.
  server.Inject("/silent", {.stall = server.NewGate()});
  server.Inject("/trickle", {.trickle = 0.05});
  // Starts like a healthy answer and slows down only after 100 bytes, so the speed has to be
  // watched during the whole transfer.
  server.Inject("/late", {.stallAfter = 100, .trickle = 0.05});
  Downloader::Instance().mTimeout = 200;
  EXPECT_EQ(Downloader::Instance().mTimeout, 200);
  Downloader::Instance().SetMinSpeed(1000, 200);
  Downloader::Instance().SetRetryCount(1);
  const double start = MonotonicSeconds();
  Start("t", {"silent", "trickle", "late", "whole"});
  Finish();
  EXPECT_LT(MonotonicSeconds() - start, 10);
  EXPECT_THAT(failed, UnorderedElementsAre(0, 1, 2));
  EXPECT_THAT(Files(), ElementsAre("/files/whole"));
}

// The time-out bounds the whole request: 1200 bytes at 1500 a second outlast it, and come whole
// only when announced, since they then have the 1.4 s that they take at the floor.
TEST_F(Downloads, TheTimeOutEndsARequestUnlessItsAnnouncedLengthNeedsLonger) {
  server.Serve("/*", std::string(1200, 'x'));
  // 30 bytes every 0.02 s make 40 pieces and 0.8 s for the body: longer than the time-out of 300
  // ms, shorter than the allowed 1.4 s, which are 1200 bytes at 1000 a second plus 200 ms. The
  // pace stays above the floor, so the floor cannot be what fails "unsized".
  server.Inject("/sized", {.trickle = 0.02, .trickleBytes = 30});
  server.Inject("/unsized", {.omitLength = true, .trickle = 0.02, .trickleBytes = 30});
  Downloader::Instance().mTimeout = 300;
  Downloader::Instance().SetMinSpeed(1000, 200);
  Downloader::Instance().SetRetryCount(1);
  Start("t", {"sized", "unsized"});
  Finish();
  EXPECT_THAT(failed, ElementsAre(1));
  EXPECT_THAT(Files(), ElementsAre("/files/sized"));
  EXPECT_THAT(ConsoleText(), HasSubstr("timed out"));
}

TEST_F(Downloads, AListCannotLeaveTheFolderOrChooseTheScheme) {
  // The file really exists, so reading it can fail only because of its scheme and not because it
  // is missing.
  const std::string secret = "file://" + dataFolder.Write("secret", "s");
  server.Serve("/*", "body");
  server.Reply("/away", kit::HttpReply::Redirect(secret));
  // With an empty root, each entry is a whole address. Only index 0 may succeed: 1 climbs out of
  // the folder, 2 is blank, 3 names a local file, and 4 is redirected to one.
  Start("t", "",
        {server.Url("/ok"), server.Url("/../../../../x"), " ", secret, server.Url("/away")});
  Finish();
  EXPECT_THAT(failed, UnorderedElementsAre(1, 2, 3, 4));
  // An entry that begins with a slash must land below the target folder, not at the root of the
  // disk.
  Start("u", server.Url(), {"/rooted"});
  Finish();
  EXPECT_THAT(Files(), ElementsAre(fmt::format("/files/http:/127.0.0.1:{}/ok", server.Port()),
                                   "/files/rooted"));
}

TEST_F(Downloads, SlotsLimitRequestsPauseIsSilentAndStopEndsAfterThoseInFlight) {
  const kit::Gate gate = server.NewGate();
  server.Serve("/*", "body");
  // Holds every answer back, so that exactly the two requests that fill the slots are under way.
  server.Inject("/*", {.stall = gate}, kit::HttpTestServer::kAlways);
  Downloader& downloader = Downloader::Instance();
  downloader.SetMaxThreadSize(2);
  Start("running", {"a", "b", "c", "d"});
  Start("queued", {"e"});
  Step(70);
  ASSERT_TRUE(gate.AwaitArrivals(2));
  EXPECT_THAT(progress, ElementsAre(2));

  downloader.Pause();
  gate.Open();
  // Both answers have to be in before the silence is checked; otherwise a lack of progress would
  // prove nothing.
  ASSERT_TRUE(StepUntil([] { return !PendingWork::Any(); }));
  Step(130);
  EXPECT_THAT(progress, ElementsAre(2));

  downloader.Stop();
  Finish();
  // The two files in flight count, c and d are not requested any more, and the queued list gets no
  // completion call at all. Finish also shows that Stop brings a paused downloader to idle.
  EXPECT_THAT(completed, ElementsAre("running 2/4"));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(Downloads, TheExitDoesNotWaitForAStalledFile) {
  const kit::Gate gate = server.NewGate();
  server.Serve("/*", "body");
  // Two of the four bytes of "body" are sent before the stall, so a partly received file exists
  // when the workers shut down.
  server.Inject("/a", {.stall = gate, .stallAfter = 2});
  Start("t", {"a"});
  Step(20);
  // Without this wait the shutdown could come before the transfer has begun.
  ASSERT_TRUE(gate.AwaitArrivals());
  Workers::Shutdown();
  EXPECT_THAT(Files(), IsEmpty());
}

}  // namespace
}  // namespace ostrel::core
