/*
 * Drives the download handlers against a local HTTP server that can be told to break, stall or
 * trickle, and checks the file, error code, requests and events that result. The Transfers fixture
 * supplies the server, a temporary folder and a Recorder. A test sets up its faults first, then
 * starts a handler and steps frames until it is done, as events are told on the main thread. Other
 * tests cover the speed limiters, the scheduler, the engine's transport and Lua scripts. The last
 * one runs the test program as a child and kills it during downloads.
 */
#include "packages/download/download_handler.h"

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <mutex>
#include <random>

#include "base/clock.h"
#include "base/files.h"
#include "base/workers.h"
#include "engine/assets/bundle_writer.h"
#include "engine/device/web_request.h"
#include "engine/scene/game_time.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/small_disk.h"
#include "packages/download/async_operation_awaiter.h"
#include "packages/download/download_manager.h"
#include "packages/download/http_file_downloader.h"
#include "packages/download/speed_limiter.h"
#include "packages/download/stagehost_web_request_downloader.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using State = DownloadHandler::DownloadState;

// The count is the seed, so equal counts give equal bytes, in another process too. KilledDownloads
// relies on this: the child rebuilds the body that its parent serves.
std::string RandomBytes(size_t count) {
  std::mt19937 random(static_cast<unsigned>(count));
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

/// Notes what a download tells, one word an event, on the main thread.
class Recorder final : public Object, public IDownloadHandlerReceiver {
  OSTREL_CLASS(Recorder, Object, "")

 public:
  // In the order told. One recorder serves the handlers that a test makes with Download, so their
  // events mix here, and a test with several phases clears the list between them.
  std::vector<std::string> events;
  std::atomic<int> progress{0};
  std::atomic<int64_t> received{0};
  std::atomic<int64_t> cached{0};

  void OnStart(const Ref<DownloadHandler>&) override { Note("start"); }
  void OnStop(const Ref<DownloadHandler>&) override { Note("stop"); }
  void OnPause(const Ref<DownloadHandler>&) override { Note("pause"); }
  void OnResume(const Ref<DownloadHandler>&) override { Note("resume"); }
  void OnFailed(const Ref<DownloadHandler>&, int code, const std::string&) override {
    Note(fmt::format("failed {}", code));
  }
  void OnSuccess(const Ref<DownloadHandler>&) override { Note("success"); }
  void OnProgressChanged(const Ref<DownloadHandler>&) override { ++progress; }
  // Bytes from the network and bytes reported as cached are summed apart, so a test can tell what
  // was really fetched.
  void OnReceiveData(const Ref<DownloadHandler>&, uint64_t length, bool isCached) override {
    EXPECT_TRUE(MainThread::IsCurrent());
    (isCached ? cached : received) += static_cast<int64_t>(length);
  }

 private:
  void Note(std::string event) {
    EXPECT_TRUE(MainThread::IsCurrent());
    events.push_back(std::move(event));
  }
};

void Recorder::Describe(TypeBuilder<Recorder>& /*type*/) {}

/// A coroutine that nobody waits for.
struct Detached {
  struct promise_type {
    Detached get_return_object() { return {}; }
    std::suspend_never initial_suspend() { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

// Leaves 0 until it is resumed, then 1 on the main thread or 2 on another. The reference lives on
// in the suspended frame, so the variable has to outlive the wait.
Detached HopToTheMainThread(std::atomic<int>& where) {
  co_await DownloadManager::WaitForMainThread();
  where = MainThread::IsCurrent() ? 1 : 2;
}

// The request is taken by value so that the frame keeps it alive while suspended; body is a
// reference and must still exist when the request completes.
Detached AwaitRequest(Ref<engine::WebRequest> request, std::string& body) {
  co_await AsyncOperationExtensions::GetAwaiter(request);
  body = request->GetData();
}

/// A sink whose disk is full.
class FullDisk final : public DownloadFileSaver {
  OSTREL_CLASS(FullDisk, DownloadFileSaver, "")

 public:
  // Reports an empty cache, so a download into this sink starts from the first byte and fails at
  // its first write.
  void Initialize(bool, int64_t& cacheLength) override { cacheLength = 0; }
  void Release() override {}
  void DownloadCompleted(bool) override {}
  void SetCacheLength(int64_t) override {}
  void Write(std::span<const char>, int64_t, int64_t) override {
    Throw(ErrorKind::Io, "No space left on device");
  }
};

void FullDisk::Describe(TypeBuilder<FullDisk>& /*type*/) {}

class Transfers : public kit::EngineTest {
 protected:
  void TearDown() override {
    server.Stop();
    // The limiter is the one that the manager shares between downloads, so a speed that a test has
    // set is put back to 0 before the next test.
    DownloadManager::GetSpeedLimit()->SetSpeed(0);
    EngineTest::TearDown();
  }

  /// A download of 5,000 bytes that `limiter`, of 1,000 bytes a second, holds until the test steps
  /// it, past the attempt's time limit; without a resume or a retry.
  Ref<HttpFileDownloader> HeldByALimiter(float timeLimit) {
    server.Serve("/f", RandomBytes(5000));
    // This limiter hangs below no other, so only the test's own Tick calls move it on; the
    // scheduler does not reach it.
    limiter = New<SpeedLimiter>();
    limiter->SetSpeed(1000);
    auto handler = Download("/f");
    handler->SetSpeedLimit(limiter);
    handler->AsyncDownloadTimeout = timeLimit;
    handler->SetInterruptRecovery(false);
    handler->RetryTimes = 0;
    return handler;
  }
  Ref<SpeedLimiter> limiter;

  Ref<HttpFileDownloader> Download(const std::string& path, Ref<DownloadFileSaver> saver = {}) {
    // The paths begin with a slash, so "/f" is saved as out/f, and its part as out/f.cache while
    // the transfer runs.
    if (!saver) saver = New<DiskFileSaver>(folder.Path("out" + path));
    auto handler = New<HttpFileDownloader>(server.Url(path), saver);
    handler->RetryDelay = 0.1f;
    handler->SetInterruptRecovery(true);
    handler->AddReceiver(recorder);
    return handler;
  }

  // Steps frames for up to 30 seconds, which the events and retries need to go on. A failed ASSERT
  // leaves only this helper, so the checks that follow a call still run.
  void Finish(const Ref<DownloadHandler>& handler) {
    ASSERT_TRUE(StepUntil([&] { return handler->IsDone.load(); }, 30));
  }

  std::string Saved(const std::string& path) const {
    return files::ReadBytes(folder.Path("out" + path));
  }

  kit::HttpTestServer server;
  kit::TempFolder folder;
  Ref<Recorder> recorder = New<Recorder>();
};

TEST_F(Transfers, AWholeBodyLandsUnderItsFinalNameAlone) {
  // Three MiB and 5 bytes, so the body does not end on a round block size.
  const std::string body = RandomBytes(3 * 1048576 + 5);
  server.Serve("/a/b.bytes", body);
  folder.Write("out/a/b.bytes", "an older file");
  auto handler = Download("/a/b.bytes");
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
  EXPECT_EQ(handler->ErrorCode, 0);
  EXPECT_EQ(handler->TotalLength, static_cast<int64_t>(body.size()));
  EXPECT_EQ(handler->GetDownloadedLength(), static_cast<int64_t>(body.size()));
  EXPECT_EQ(handler->GetState(), State::Stoped);
  EXPECT_TRUE(handler->IsNormalDone);
  EXPECT_EQ(handler->LastRetryTimes, 0);  // kept progress resets the count
  EXPECT_EQ(Saved("/a/b.bytes"), body);
  // One entry in the folder means that the older file was replaced and that no cache file stayed
  // beside it.
  EXPECT_THAT(files::List(folder.Path("out/a")), ElementsAre(HasSubstr("b.bytes")));
  EXPECT_THAT(recorder->events, ElementsAre("start", "success", "stop"));
  EXPECT_EQ(recorder->received, static_cast<int64_t>(body.size()));
  EXPECT_GE(recorder->progress, 4);
  EXPECT_EQ(DownloadManager::DownloadingCount(), 0);
}

// Each fault is met by a retry that resumes, or starts anew, and the file comes out whole.
TEST_F(Transfers, BrokenTransfersAreRetriedToAWholeFile) {
  const std::string body = RandomBytes(200000);
  struct Case {
    std::string name;
    kit::HttpFault fault;
    // The Range that the retry must send; nullopt leaves it unchecked, for faults that break off
    // before a part of the body is known to be kept.
    std::optional<std::string> secondRange;
  };
  const std::vector<Case> cases = {
      {"truncated", {.truncateAfter = 70000}, "bytes=70000-"},
      {"reset", {.resetAfter = 90000}, "bytes=90000-"},
      {"dropped", {.drop = true}, std::nullopt},
      {"error status", {.status = 500}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/" + ReplaceAll(c.name, " ", "_");
    server.Serve(path, body);
    server.Inject(path, c.fault);
    auto handler = Download(path);
    handler->Start();
    Finish(handler);
    EXPECT_TRUE(handler->IsSuccessed);
    EXPECT_EQ(Saved(path), body);
    const auto requests = server.Requests(path);
    ASSERT_GE(requests.size(), 2u);
    // The fault is used up by the first request, so the last one is the retry. After a cut at
    // 70,000 bytes it has to ask from offset 70,000, the first byte not yet held.
    if (c.secondRange) EXPECT_EQ(requests.back().Header("Range"), c.secondRange);
  }
}

TEST_F(Transfers, AnIgnoredRangeStartsTheFileAgain) {
  const std::string body = RandomBytes(100000);
  server.Serve("/f", body);
  server.Inject("/f", {.truncateAfter = 30000});
  // The retry asks from 30,000 but is sent the whole body. Appending it would make a file of
  // 130,000 bytes, so the part has to be thrown away first.
  server.Inject("/f", {.ignoreRanges = true});
  auto handler = Download("/f");
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
  EXPECT_EQ(Saved("/f"), body);
  EXPECT_EQ(server.Requests("/f").at(1).Header("Range"), "bytes=30000-");
}

TEST_F(Transfers, ARefusedRangeDropsTheCacheAndAsksForTheWhole) {
  const std::string body = RandomBytes(5000);
  // The cache is 1,000 bytes longer than the body, so the range from 6,000 lies past its end. The
  // second request must carry no Range, or it would be refused again.
  folder.Write("out/f.cache", std::string(6000, 'x'));
  server.ReplyInTurn("/f", {{.status = 416}, {.body = body}});
  auto handler = Download("/f");
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
  EXPECT_EQ(Saved("/f"), body);
  const auto requests = server.Requests("/f");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Range"), "bytes=6000-");
  EXPECT_EQ(requests[1].Header("Range"), std::nullopt);
}

// Failures that no retry mends end in their code after RetryTimes + 1 attempts, and leave no file.
TEST_F(Transfers, LastingFailuresEndInTheirCode) {
  // Without a declared or an expected length the handler cannot tell that the body is complete, so
  // even 3,000 whole bytes count as a mismatch.
  server.Serve("/nolength", std::string(3000, 'n'));
  server.Inject("/nolength", {.omitLength = true}, kit::HttpTestServer::kAlways);
  server.Reply("/broken", {.status = 500});
  struct Case {
    std::string path;
    Ref<DownloadFileSaver> saver;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/missing", nullptr, DownloadErrorCode::NetError,
       "网络异常:" + server.Url("/missing") + "\n"},
      {"/broken", nullptr, DownloadErrorCode::NetError, "网络异常:" + server.Url("/broken") + "\n"},
      {"/nolength", nullptr, DownloadErrorCode::DownReadError, "文件流读取异常，长度不匹配:"},
      {"/nolength", New<FullDisk>(), DownloadErrorCode::InnerError, "OnDownloading异常"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Two cases use /nolength, so the requests of the earlier one are taken off the count.
    const size_t before = server.Requests(c.path).size();
    auto handler = Download(c.path, c.saver);
    handler->RetryTimes = 2;
    handler->Start();
    Finish(handler);
    EXPECT_FALSE(handler->IsSuccessed);
    EXPECT_EQ(handler->ErrorCode, c.code);
    EXPECT_THAT(handler->ErrorMessage, HasSubstr(c.message));
    // A status that is no success is told in the log, and its text is exactly the address.
    if (c.message.starts_with("网络异常:")) {
      EXPECT_EQ(handler->ErrorMessage, c.message);
      const auto warnings = TakeConsole(Console::Level::Warning);
      const std::string status = c.path == "/missing" ? " answered HTTP 404" : " answered HTTP 500";
      // One warning an attempt: RetryTimes of 2 makes three attempts, and the count of failures
      // ends at 3 as well.
      EXPECT_EQ(std::ranges::count(warnings, server.Url(c.path) + status), 3)
          << testing::PrintToString(warnings);
    }
    EXPECT_EQ(handler->LastRetryTimes, 3);
    EXPECT_EQ(server.Requests(c.path).size() - before, 3u);
    EXPECT_FALSE(files::Exists(folder.Path("out" + c.path)));
    EXPECT_EQ(recorder->events.back(), "stop");
    // The failure is told just before the closing stop, so it is the last event but one.
    EXPECT_EQ(recorder->events.end()[-2], fmt::format("failed {}", c.code));
  }
  // A body that never matches its length leaves no cache behind.
  EXPECT_FALSE(files::Exists(folder.Path("out/nolength.cache")));
  // The full disk is logged at each attempt.
  EXPECT_EQ(TakeErrors().size(), 3u);
}

TEST_F(Transfers, ASilentServerRunsIntoTheAttemptsTimeLimit) {
  server.Serve("/slow", "body");
  // The gate is never opened, so only the time limit of 0.3 seconds can end an attempt. One retry
  // makes two requests.
  server.Inject("/slow", {.stall = server.NewGate()}, kit::HttpTestServer::kAlways);
  auto handler = Download("/slow");
  handler->AsyncDownloadTimeout = 0.3f;
  handler->RetryTimes = 1;
  handler->Start();
  Finish(handler);
  EXPECT_EQ(handler->ErrorCode, DownloadErrorCode::DownloadingError);
  EXPECT_EQ(handler->ErrorMessage, "");
  EXPECT_EQ(server.Requests("/slow").size(), 2u);
}

// A trickle fails an attempt at the floor of speed, long before its time limit, and so does a
// silent server when there is no time limit. The shared pause of the body counts too.
TEST_F(Transfers, TheFloorOfSpeedFailsTricklesAndSilence) {
  HttpBounds bounds = HttpFileDownloader::Bounds.Get();
  // With these short spans the cases end by the bounds of speed and silence, since their own time
  // limit is 30 seconds or, at 0, none at all.
  bounds.span = 0.3;
  bounds.stall = 0.1;
  HttpFileDownloader::Bounds.Set(bounds);
  server.Serve("/f", RandomBytes(5000));
  const kit::Gate never = server.NewGate();
  struct Case {
    const char* name;
    kit::HttpFault fault;
    float timeLimit;
    bool alternative;
    int code;
    // An empty text is found in any message, so the cases without one check only the code.
    const char* message = "";
  };
  const int held = DownloadErrorCode::DownloadingError, net = DownloadErrorCode::NetError;
  // A byte every 10 ms is 100 bytes a second, under the floor of 1024.
  const Case cases[] = {
      {"trickling", {.stallAfter = 1000, .trickle = 0.01}, 30, false, held},
      {"silent", {.stall = never}, 0, false, held},
      {"silent mid-body", {.stall = never, .stallAfter = 1000}, 0, false, held},
      {"trickling to the alternative", {.trickle = 0.01}, 30, true, net, "under the floor"},
      {"pausing to the alternative",
       {.stall = never, .stallAfter = 1000},
       0,
       true,
       net,
       "stopped sending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault is queued twice, once for each attempt of this case, so none is left over for the
    // next case. Five cases with two attempts make the 10 requests counted at the end.
    server.Inject("/f", c.fault, 2);
    const Ref<HttpFileDownloader> handler =
        c.alternative ? New<HttpFileDownloader2>(server.Url("/f"), nullptr) : Download("/f");
    handler->AsyncDownloadTimeout = c.timeLimit;
    // Without a resume, what the trickle brought earns no further attempt.
    handler->SetInterruptRecovery(false);
    handler->RetryTimes = 1;
    const double start = MonotonicSeconds();
    handler->Start();
    Finish(handler);
    std::cout << c.name << ": two attempts failed in " << MonotonicSeconds() - start << " s\n";
    EXPECT_EQ(handler->ErrorCode, c.code);
    EXPECT_THAT(handler->ErrorMessage, HasSubstr(c.message));
  }
  EXPECT_EQ(server.Requests("/f").size(), 10u);
}

// A limiter that nothing steps holds a download until its time limit, which fails the attempt.
TEST_F(Transfers, AReadHeldByTheLimiterPastTheTimeLimitFails) {
  // Without a resume, the written block earns no further attempt.
  auto handler = HeldByALimiter(0.5f);
  handler->Start();
  Finish(handler);
  EXPECT_FALSE(handler->IsSuccessed);
  EXPECT_EQ(handler->ErrorCode, DownloadErrorCode::DownloadingError);
  EXPECT_EQ(handler->ErrorMessage, "");
  // 20 is the number of DownloadingError, the code checked just above.
  EXPECT_THAT(recorder->events, ElementsAre("start", "failed 20", "stop"));
}

// The time limit counts only time in which the process ran: a stop longer than it, while the
// limiter holds the download, leaves the attempt to end as a success once the limiter lets it on.
TEST_F(Transfers, AStopLongerThanTheTimeLimitIsNoTimeOut) {
  auto handler = HeldByALimiter(0.8f);
  handler->Start();
  // The stop lasts 1.2 seconds, past the limit of 0.8. A limit measured in wall time would
  // therefore fail the attempt as soon as the process goes on.
  const pid_t stopper = kit::StopThisProcessSoon(0.2, 1.2);
  int status = 0;
  // Frames go on while the helper process is awaited without blocking. Its end is the sign that
  // the stop is over and the process runs again.
  ASSERT_TRUE(StepUntil([&] { return waitpid(stopper, &status, WNOHANG) == stopper; }, 10));
  ASSERT_FALSE(handler->IsDone.load()) << handler->IsSuccessed << handler->ErrorMessage;
  ASSERT_TRUE(StepUntil(
      [&] {
        // Each tick ends a window of one second and allows 1,000 bytes more, so the 5,000 bytes
        // need several ticks.
        limiter->Tick(1);
        return handler->IsDone.load();
      },
      10));
  EXPECT_TRUE(handler->IsSuccessed) << handler->ErrorMessage;
  EXPECT_EQ(Saved("/f").size(), 5000u);
}

// A server that goes on past the expected length gets no byte of it onto the disk.
TEST_F(Transfers, AnEndlessBodyFailsAtTheExpectedLengthAndLeavesNothing) {
  server.Serve("/f", RandomBytes(50000));
  // The server sends 256 MiB more than the body, for every request, so a retry meets the same
  // fault.
  server.Inject("/f", {.overrun = 256 << 20}, kit::HttpTestServer::kAlways);
  const std::vector<std::pair<Ref<DownloadHandler>, int>> cases = {
      {Download("/f"), DownloadErrorCode::DownReadError},
      {New<StagehstWebRequestDownloader>(server.Url("/f"),
                                         New<DiskFileSaver>(folder.Path("out/f"))),
       DownloadErrorCode::NetError}};
  for (const auto& [handler, code] : cases) {
    handler->ExpectTotalLength = 50000;
    handler->RetryTimes = 1;
    handler->RetryDelay = 0.1f;
    handler->Start();
    Finish(handler);
    EXPECT_EQ(handler->ErrorCode, code);
    // The count may go past the expected length by one read buffer at most, as the excess is
    // noticed only after a read.
    EXPECT_LE(handler->GetDownloadedLength(), 50000 + int64_t{DownloadHandler::BUFFER_LENGTH});
    EXPECT_TRUE(files::List(folder.Path("out")).empty());
  }
  // Two handlers with one retry each make four requests.
  EXPECT_EQ(server.Requests("/f").size(), 4u);

  // Without an expected length or a declared one, the bound of every body stops it.
  engine::WebRequest::defaultBodyLimit = 100000;
  const auto unsized = Download("/f");
  unsized->RetryTimes = 0;
  unsized->Start();
  Finish(unsized);
  EXPECT_EQ(unsized->ErrorCode, DownloadErrorCode::DownReadError);
  EXPECT_LE(unsized->GetDownloadedLength(), 100000 + int64_t{DownloadHandler::BUFFER_LENGTH});
  EXPECT_TRUE(files::List(folder.Path("out")).empty());
}

// On a disk of 1 MiB, a body of 3 MiB is refused before it is written when it is announced, and as
// it grows when it is not; either way the attempt fails and nothing stays. A smaller one lands.
TEST_F(Transfers, ABodyPastTheFreeSpaceFailsBeforeTheDiskIsFull) {
  server.Serve("/large", std::string(3 << 20, 'l'));
  server.Serve("/small", std::string(600'000, 's'));
  // Mounted as the output folder, so the parts and final files below it meet its limit. It is
  // needed until the free space is read at the end.
  const kit::SmallDisk disk(folder.Path("out"), 1 << 20);
  for (const bool announced : {true, false}) {
    // Clears the fault of an earlier round, so that the first round has a declared length and only
    // the second hides it.
    server.ClearFaults();
    if (!announced) server.Inject("/*", {.omitLength = true}, kit::HttpTestServer::kAlways);
    const auto handler = Download("/large");
    handler->RetryTimes = 0;
    handler->Start();
    Finish(handler);
    EXPECT_EQ(handler->ErrorCode, DownloadErrorCode::InnerError) << announced;
    // With the length announced, the attempt is refused before a byte is fetched; without it, the
    // body may grow up to the size of the disk.
    if (announced) EXPECT_EQ(handler->GetDownloadedLength(), 0);
    EXPECT_LE(handler->GetDownloadedLength(), 1 << 20);
    EXPECT_TRUE(files::List(folder.Path("out")).empty());
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("free")));
  }
  server.ClearFaults();
  const auto small = Download("/small");
  small->Start();
  Finish(small);
  EXPECT_TRUE(small->IsSuccessed);
  // 1,048,576 less 600,000 leaves 448,576 bytes. An exact match shows that the failed attempts
  // left nothing that still takes up room.
  EXPECT_EQ(disk.Free(), (1 << 20) - 600'000);
}

// The engine's request transport takes the bounds of every web request: silence and a trickle fail
// each attempt with a network error, and the retries then end the download.
TEST_F(Transfers, TheEngineTransportFailsASilentOrTricklingServer) {
  server.Serve("/*", RandomBytes(5000));
  server.Inject("/silent", {.stall = server.NewGate()}, kit::HttpTestServer::kAlways);
  server.Inject("/trickle", {.trickle = 0.05}, kit::HttpTestServer::kAlways);
  // A byte every 50 ms is 20 bytes a second, far under the floor of 1,000. The stall bound is set
  // to 30 seconds so that the floor, and not a pause between bytes, ends the trickle.
  engine::WebRequest::defaultBounds.Set({.response = 0.3, .stall = 30, .floor = 1000, .span = 0.3});
  for (const auto& [path, fault] :
       {std::pair{"/silent", "did not answer"}, std::pair{"/trickle", "under the floor"}}) {
    const auto handler = New<StagehstWebRequestDownloader>(
        server.Url(path), New<DiskFileSaver>(folder.Path("out") + path));
    handler->RetryTimes = 1;
    handler->RetryDelay = 0.1f;
    const double start = MonotonicSeconds();
    handler->Start();
    Finish(handler);
    // At 20 bytes a second the body would take 250 seconds, so the bound shows that the attempts
    // were cut short.
    EXPECT_LT(MonotonicSeconds() - start, 5);
    EXPECT_EQ(handler->ErrorCode, DownloadErrorCode::NetError);
    EXPECT_THAT(handler->ErrorMessage, HasSubstr(fault));
    EXPECT_EQ(server.Requests(path).size(), 2u);
  }
}

TEST_F(Transfers, ProgressThatIsKeptEarnsMoreAttempts) {
  const std::string body = RandomBytes(100000);
  server.Serve("/f", body);
  for (int i = 1; i <= 3; ++i) server.Inject("/f", {.truncateAfter = 20000u * i - 1});
  auto handler = Download("/f");
  // With no retries allowed, a failure that brought nothing would end the download. A broken
  // attempt that added to the cache resets the count, so this one goes on through the faults.
  handler->RetryTimes = 0;
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
  EXPECT_EQ(Saved("/f"), body);
}

TEST_F(Transfers, AResumedCacheOfTheExpectedLengthNeedsNoRequest) {
  folder.Write("out/done.cache", "12345");
  // The address is not served at all: a cache of 5 bytes for an expected 5 is taken as the
  // finished file and only gets its final name.
  auto done = Download("/done");
  done->ExpectTotalLength = 5;
  done->Start();
  Finish(done);
  EXPECT_TRUE(done->IsSuccessed);
  EXPECT_EQ(Saved("/done"), "12345");
  EXPECT_EQ(server.Requests().size(), 0u);
  EXPECT_EQ(recorder->cached, 0);

  // More than expected: the cache is dropped with 110, and the retry starts from 0.
  server.Serve("/long", "abc");
  folder.Write("out/long.cache", "abcdef");
  auto longer = Download("/long");
  longer->ExpectTotalLength = 3;
  longer->Start();
  Finish(longer);
  EXPECT_TRUE(longer->IsSuccessed);
  EXPECT_EQ(Saved("/long"), "abc");
  // The very first request already lacks a Range, so the cache of 6 bytes for an expected 3 was
  // dropped before the server was asked.
  EXPECT_EQ(server.Requests("/long").at(0).Header("Range"), std::nullopt);
}

TEST_F(Transfers, PauseResumeAndStopActOnARunningAttempt) {
  const std::string body = RandomBytes(300000);
  server.Serve("/f", body);
  const kit::Gate gate = server.NewGate();
  server.Inject("/f", {.stall = gate, .stallAfter = 100000});
  auto handler = Download("/f");
  handler->Start();
  ASSERT_TRUE(StepUntil([&] { return handler->GetDownloadedLength() >= 100000; }));
  handler->Pause();
  handler->Pause();  // once is enough
  // A pause only asks the running attempt to end; the state becomes Paused some frames later, once
  // it has.
  EXPECT_EQ(handler->GetState(), State::CancelDownloading);
  ASSERT_TRUE(StepUntil([&] { return handler->GetState() == State::Paused; }));
  EXPECT_EQ(DownloadManager::PausedCount(), 1);
  // The held reply may now go on, but the attempt that wanted it is gone. Ten frames without a
  // second request show that the pause lasts.
  gate.Open();
  Step(10);
  EXPECT_EQ(server.Requests("/f").size(), 1u);  // nothing is fetched while paused

  handler->Resume();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
  EXPECT_EQ(Saved("/f"), body);
  // The part from before the pause is kept, so the second request starts at the 100,000 bytes
  // already held.
  EXPECT_EQ(server.Requests("/f").at(1).Header("Range"), "bytes=100000-");
  EXPECT_THAT(recorder->events, ElementsAre("start", "pause", "resume", "success", "stop"));

  // A pause taken back before the attempt has ended never passes through Paused.
  recorder->events.clear();
  const kit::Gate second = server.NewGate();
  server.Inject("/f", {.stall = second, .stallAfter = 1000});
  handler->Start();
  // Waits for the request to reach the server and then for its first 1,000 bytes, so that the
  // pause meets an attempt in mid-body.
  ASSERT_TRUE(second.AwaitArrivals());
  ASSERT_TRUE(StepUntil([&] { return handler->GetDownloadedLength() >= 1000; }));
  handler->Pause();
  handler->Resume();
  Finish(handler);
  EXPECT_THAT(recorder->events, ElementsAre("start", "pause", "resume", "success", "stop"));
  // Opened only after the file was finished, so the resumed download cannot have waited for the
  // held reply.
  second.Open();

  // A stop ends it without a result.
  recorder->events.clear();
  const kit::Gate third = server.NewGate();
  server.Inject("/f", {.stall = third, .stallAfter = 1000});
  handler->Start();
  ASSERT_TRUE(third.AwaitArrivals());
  ASSERT_TRUE(StepUntil([&] { return handler->GetDownloadedLength() >= 1000; }));
  handler->Stop();
  ASSERT_TRUE(StepUntil([&] { return handler->GetState() == State::Stoped; }));
  third.Open();
  // A stopped handler is at rest but not done: IsDone stays false, and neither a success nor a
  // failure is told.
  EXPECT_FALSE(handler->IsDone);
  EXPECT_THAT(recorder->events, ElementsAre("start", "stop"));
  EXPECT_EQ(DownloadManager::DownloadingCount() + DownloadManager::PausedCount(), 0);
}

TEST_F(Transfers, OperationsDuringAPauseInProgressRunAfterIt) {
  // Brings a download to the moment between a pause and the end of its attempt, where the next
  // call has to be parked. It returns a value, so it uses EXPECT, as ASSERT may only stand in a
  // void function.
  const auto stalled = [&](const std::string& path) {
    const kit::Gate gate = server.NewGate();
    server.Serve(path, RandomBytes(10000));
    server.Inject(path, {.stall = gate, .stallAfter = 100});
    auto handler = Download(path);
    handler->Start();
    EXPECT_TRUE(StepUntil([&] { return handler->GetDownloadedLength() >= 100; }));
    handler->Pause();
    EXPECT_EQ(handler->GetState(), State::CancelDownloading);
    return std::pair(handler, gate);
  };
  // A stop replaces the parked pause.
  auto [stopped, gate1] = stalled("/stop");
  stopped->Stop();
  EXPECT_TRUE(StepUntil([&] { return stopped->GetState() == State::Stoped; }));
  EXPECT_THAT(recorder->events, ElementsAre("start", "pause", "stop"));
  gate1.Open();

  // A start goes on downloading without passing through Paused.
  recorder->events.clear();
  auto [started, gate2] = stalled("/start");
  started->Start();
  gate2.Open();
  Finish(started);
  EXPECT_TRUE(started->IsSuccessed);
  // No resume is told, as it was Start and not Resume that took the pause back.
  EXPECT_THAT(recorder->events, ElementsAre("start", "pause", "success", "stop"));

  // A pause during a retry wait drops the retry until a resume.
  recorder->events.clear();
  server.Reply("/later", {.status = 503});
  auto later = Download("/later");
  // The wait of 100 seconds is longer than the 30 that Finish allows, so the test passes only if
  // the resume fetches at once.
  later->RetryDelay = 100;
  later->Start();
  ASSERT_TRUE(StepUntil([&] { return later->GetRetryDelay() > 0; }));
  later->Pause();
  // No attempt is running during the wait, so the state is Paused at once and does not go through
  // CancelDownloading.
  EXPECT_EQ(later->GetState(), State::Paused);
  server.Serve("/later", "now");
  later->Resume();
  Finish(later);
  EXPECT_TRUE(later->IsSuccessed);
  EXPECT_EQ(server.Requests("/later").size(), 2u);
}

// Controls at random moments, with broken transfers among them, and every file still comes out
// whole.
TEST_F(Transfers, RandomControlsNeverSpoilAFile) {
  // A fixed seed repeats the same draws in each run, though the timing of the transfers still
  // varies.
  std::mt19937 random(11);
  const std::string body = RandomBytes(300000);
  for (int i = 0; i < 4; ++i) server.Serve(fmt::format("/s{}", i), body);
  server.Inject("/s*", {.truncateAfter = 150000}, 5);
  server.Inject("/s*", {.resetAfter = 50000}, 5);
  // Twelve bodies of 300,000 bytes are 3.6 million, more than one second's budget of 3 MiB, so
  // transfers are still under way while the controls act.
  DownloadManager::GetSpeedLimit()->SetSpeed(3 * 1048576);
  std::vector<Ref<HttpFileDownloader>> handlers;
  for (int i = 0; i < 12; ++i) {
    // Three handlers share each address but write to files of their own, so the rule of one fetch
    // at a time for an address is exercised too.
    handlers.push_back(Download(fmt::format("/s{}", i % 4),
                                New<DiskFileSaver>(folder.Path(fmt::format("out/{}", i)))));
    // Enough attempts that the ten injected faults cannot use them up.
    handlers.back()->RetryTimes = 1000;
    handlers.back()->Start();
  }
  int frames = 0;
  ASSERT_TRUE(StepUntil([&] {
    auto& handler = handlers[random() % handlers.size()];
    switch (random() % 4) {
      case 0:
        handler->Pause();
        break;
      case 1:
        handler->Resume();
        break;
      case 2:
        handler->Stop();
        break;
      default:
        handler->Start();
        break;
    }
    // The condition is asked once a frame, so this gives 90 frames with one random control in
    // each.
    return ++frames == 90;
  }));
  // Wherever the controls left a handler, paused, stopped or running, Start has to bring it to an
  // end.
  for (const auto& handler : handlers) handler->Start();
  ASSERT_TRUE(StepUntil([&] {
    return std::ranges::all_of(handlers, [](const auto& handler) {
      return handler->GetState() == State::Stoped && handler->IsSuccessed;
    });
  }));
  // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 300,000 bytes.
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(Saved(fmt::format("/{}", i)) == body) << i;
}

TEST_F(Transfers, APauseBeforeTheStartIsDroppedByIt) {
  server.Serve("/f", "body");
  auto handler = Download("/f");
  handler->Pause();
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
}

TEST_F(Transfers, AStopDuringARetryWaitEndsIt) {
  server.Reply("/f", {.status = 503});
  auto handler = Download("/f");
  handler->RetryDelay = 100;
  handler->Start();
  ASSERT_TRUE(StepUntil([&] { return handler->GetRetryDelay() > 0; }));
  handler->Stop();
  // Checked without a step in between: with no attempt to wait for, the stop takes effect inside
  // the call.
  EXPECT_EQ(handler->GetState(), State::Stoped);
  Step(5);
  EXPECT_EQ(server.Requests("/f").size(), 1u);
  EXPECT_THAT(recorder->events, ElementsAre("start", "stop"));
  // And a start begins at once.
  handler->Start();
  ASSERT_TRUE(server.AwaitRequests(2, "/f"));
}

TEST_F(Transfers, AHandlerTaggedWithItselfIsStillFreed) {
  auto handler = Download("/f");
  const Weak<DownloadHandler> watched = handler;
  // A plain counted reference to itself would keep the handler alive for good.
  handler->SetUserData(handler);
  EXPECT_EQ(handler->GetUserData(), handler.Get());
  handler->SetUserData(recorder);
  EXPECT_EQ(handler->GetUserData(), recorder.Get());
  Lua()->Globals()->Set("handler", handler);
  // From here on the Lua global is the only owner. The script then ties the handler to itself and
  // drops it, so one garbage collection has to free both.
  handler = nullptr;
  RunLua("handler.UserData = handler; assertEqual(handler.UserData, handler); handler = nil");
  Lua()->CollectGarbage();
  EXPECT_TRUE(watched.Lock().IsEmpty());
}

TEST_F(Transfers, TwoHandlersOfOneAddressNeverFetchAtOnce) {
  server.Serve("/f", RandomBytes(50000));
  const kit::Gate gate = server.NewGate();
  server.Inject("/f", {.stall = gate});
  auto first = Download("/f");
  // Another target file, so only the shared address can hold the second handler back.
  auto second = Download("/f", New<DiskFileSaver>(folder.Path("out/g")));
  first->Start();
  ASSERT_TRUE(server.AwaitRequests(1, "/f"));
  second->Start();
  // Half a second of frames gives the second handler time to send a request, if it were going to.
  StepSeconds(0.5);
  EXPECT_EQ(server.Requests("/f").size(), 1u);
  gate.Open();
  Finish(first);
  Finish(second);
  EXPECT_EQ(Saved("/f"), Saved("/g"));
}

TEST_F(Transfers, TheGlobalLimitPacesEveryWindow) {
  constexpr int kSpeed = 100000;
  // Four seconds' worth of bytes, so the download has to span several windows.
  server.Serve("/f", RandomBytes(4 * kSpeed));
  DownloadManager::GetSpeedLimit()->SetSpeed(kSpeed);
  auto handler = Download("/f");
  handler->Start();
  const float start = Time::Now();
  std::vector<std::pair<float, int64_t>> samples;
  ASSERT_TRUE(StepUntil([&] {
    samples.emplace_back(Time::Now() - start, handler->GetDownloadedLength());
    return handler->IsDone.load();
  }));
  EXPECT_TRUE(handler->IsSuccessed);
  // A window is one second of frame time; one may have begun before the first sample.
  for (const auto& [seconds, length] : samples) {
    // At 2.4 seconds the floor is 2, so at most 300,000 bytes may have arrived.
    EXPECT_LE(length, static_cast<int64_t>((std::floor(seconds) + 1) * kSpeed)) << seconds;
  }
  // The last 100,000 of the 400,000 bytes belong to the fourth window, so the end cannot come
  // before 3 seconds.
  EXPECT_GE(samples.back().first, 3);
}

TEST_F(Transfers, WindowsThatEndFasterThanAWaitStillLetBytesThrough) {
  // Frames that are not paced to real time end two windows inside one wait for a grant, and each
  // pair takes the download's admission away again.
  constexpr int kSpeed = 100000;
  server.Serve("/f", RandomBytes(20 * kSpeed));
  const auto limiter = New<SpeedLimiter>();
  limiter->SetSpeed(kSpeed);
  auto handler = Download("/f");
  handler->SetSpeedLimit(limiter);
  handler->Start();
  ASSERT_TRUE(StepUntil(
      [&] {
        // Two windows of one second end in the same frame, which is the case described above. The
        // limiter has no parent, so nothing else steps it.
        limiter->Tick(1);
        limiter->Tick(1);
        return handler->IsDone.load();
      },
      10));
  EXPECT_TRUE(handler->IsSuccessed);
}

// A script's limiter paces a download when the script steps it, or when it hangs below one that
// the scheduler steps.
TEST_F(Transfers, AScriptStepsItsLimiterOrGivesItAParent) {
  // At 100,000 bytes a second, 150,000 bytes do not fit into one window, so a limiter that is not
  // stepped would leave its download hanging.
  server.Serve("/f", RandomBytes(150000));
  Lua()->Globals()->Set("root", server.Url());
  Lua()->Globals()->Set("folder", folder.Path());
  // In the part managed by hand, the first request only admits the member and grants 0; the next
  // two grant 600 and then the 400 left of 1,000. In the part on depth, root and leaf are levels 1
  // and 2 and the loop adds levels 3 to 64, so the next one is refused.
  RunLua(R"(
    local D = Host.Ostrel.Download
    local function download(name, limiter)
      local handler = D.HttpFileDownloader(root .. "/f", D.DiskFileSaver(folder .. name))
      handler.SpeedLimit = limiter
      handler:Start()
      return handler
    end
    local stepped = D.SpeedLimiter()
    stepped.Speed = 100000
    local first = download("/first", stepped)
    while not first.IsDone do
      stepped:Tick(Host.Stagehost.Time.deltaTime)
      wait(1)
    end
    assert(first.IsSuccessed, first.ErrorMessage)

    local child = D.SpeedLimiter()
    child.Speed = 100000
    child.SpeedLimit = D.DownloadManager.SpeedLimit
    assertEqual(child.SpeedLimit, D.DownloadManager.SpeedLimit)
    local second = download("/second", child)
    waitUntil(function() return second.IsDone end)
    assert(second.IsSuccessed, second.ErrorMessage)
    assertEqual(child.SpeedLimit:RemoveChild(child), true)
    assertEqual(child.SpeedLimit:AddChild(child), true)
    child.SpeedLimit = nil
    assertEqual(D.DownloadManager.SpeedLimit:RemoveChild(child), false)

    -- Members can be managed by hand too; a new one is admitted by its first request.
    local manual = D.SpeedLimiter()
    manual.Speed = 1000
    manual:AddSpeedRestricted(first)
    assertEqual(manual:GetQuota(first, 600), 0)
    assertEqual(manual:GetQuota(first, 600), 600)
    assertEqual(manual:GetQuota(first, 600), 400)
    manual:RemveSpeedRestricted(first)
    assertError(function() manual:GetQuota(first, 1) end, "限速器未管理的对象在获取限速")

    -- No limiter comes below itself, and the tree is as deep as a grant may go.
    local root, leaf = D.SpeedLimiter(), D.SpeedLimiter()
    leaf.SpeedLimit = root
    assertError(function() root.SpeedLimit = leaf end, "its own parent")
    assertError(function() leaf:AddChild(root) end, "its own child")
    assertError(function() root:AddChild(root) end, "its own child")
    for _ = 3, 64 do
      local below = D.SpeedLimiter()
      below.SpeedLimit = leaf
      leaf = below
    end
    assertError(function() D.SpeedLimiter().SpeedLimit = leaf end, "nested too deep")
    root:Tick(1))");
  EXPECT_EQ(files::Size(folder.Path("first")), 150000);
  EXPECT_EQ(files::Size(folder.Path("second")), 150000);
}

// Limiters that a script hangs below two others form no tree: each is still stepped once a step,
// and a lattice of them is walked in a time that grows with their number, not their paths.
TEST_F(Transfers, ALimiterBelowTwoOthersIsSteppedOnce) {
  // The shared limiter is reached from the root by way of left and right. Were it stepped on both
  // ways, one Tick of 0.5 would count as a full second and renew the quota; the grant of 0 after
  // the first half second shows that it is not. The lattice has only 81 limiters, but following
  // every path would not end in any useful time.
  RunLua(R"(
    local SpeedLimiter = Host.Ostrel.Download.SpeedLimiter
    local root, left, right, shared = SpeedLimiter(), SpeedLimiter(), SpeedLimiter(), SpeedLimiter()
    root:AddChild(left)
    root:AddChild(right)
    left:AddChild(shared)
    right:AddChild(shared)
    local member = SpeedLimiter()
    shared.Speed = 1000
    shared:AddSpeedRestricted(member)
    assertEqual(shared:GetQuota(member, 1000), 0)
    assertEqual(shared:GetQuota(member, 1000), 1000)
    assertEqual(shared:GetQuota(member, 1000), 0)
    root:Tick(0.5)
    assertEqual(shared:GetQuota(member, 1000), 0)
    root:Tick(0.5)
    assertEqual(shared:GetQuota(member, 1000), 1000)

    -- Two limiters a level, each a child of both above it: 2^40 paths from the top.
    local top = SpeedLimiter()
    local level = {top}
    for _ = 1, 40 do
      local next = {SpeedLimiter(), SpeedLimiter()}
      for _, above in ipairs(level) do
        for _, below in ipairs(next) do above:AddChild(below) end
      end
      level = next
    end
    top:Tick(1)
    assertError(function() level[1]:AddChild(top) end, "its own child")
    SpeedLimiter():AddChild(top))");
}

TEST_F(Transfers, TheSchedulerAdmitsOneQueuedDownloadAFrame) {
  server.Serve("/*", "x");
  const kit::Gate gate = server.NewGate();
  // With the replies held, no download ends and frees its place, so the counts below depend on the
  // scheduler alone.
  server.Inject("/*", {.stall = gate}, kit::HttpTestServer::kAlways);
  std::vector<Ref<HttpFileDownloader>> handlers;
  for (int i = 0; i < 20; ++i) {
    handlers.push_back(Download(fmt::format("/{}", i)));
    DownloadManager::Add(handlers.back());
  }
  // A handler that is already queued is refused, so it cannot be started twice.
  EXPECT_THROW(DownloadManager::Add(handlers[0]), Error);
  DownloadManager::Stop(handlers[19]->Id);  // queued ones are not stopped
  // Unlike the stop above, this takes a queued handler out, which leaves 19 of the 20.
  DownloadManager::Remove(handlers[18]->Id);
  EXPECT_EQ(DownloadManager::WaitingCount(), 19);
  for (int frame = 1; frame <= 15; ++frame) {
    Step();
    // Fifteen is the most that run at once. After three more frames the count is unchanged and 19
    // less 15, so 4, still wait.
    EXPECT_EQ(DownloadManager::DownloadingCount(), frame);
  }
  Step(3);
  EXPECT_EQ(DownloadManager::DownloadingCount(), 15);
  EXPECT_EQ(DownloadManager::WaitingCount(), 4);

  bool ran = false;
  DownloadManager::MainThreadInvoke([&] { ran = true; });
  // On the main thread the call runs the function before it returns, without a frame.
  EXPECT_TRUE(ran);
  std::atomic<bool> ranFromPool{false};
  std::thread([&] { DownloadManager::MainThreadInvoke([&] { ranFromPool = true; }); }).join();
  // The thread has ended by now, so a function still not run must be waiting for the next frame.
  EXPECT_FALSE(ranFromPool);
  Step();
  EXPECT_TRUE(ranFromPool);
  std::atomic<int> where{0};
  std::thread([&] { HopToTheMainThread(where); }).join();
  // The coroutine began on a thread that no longer exists and is suspended; the next frame resumes
  // it on the main thread.
  EXPECT_EQ(where, 0);
  Step();
  EXPECT_EQ(where, 1);

  // Destroying the driver stops everything, and tells no one of a result.
  recorder->events.clear();
  StageObject::DestroyImmediate(StageNode::Find("DownloadManager"));
  Step();
  EXPECT_EQ(DownloadManager::DownloadingCount() + DownloadManager::WaitingCount(), 0);
  gate.Open();
  // Lets the released replies come in, so that a late success or failure would still be recorded
  // before the check.
  StepSeconds(0.5);
  for (const auto& event : recorder->events) EXPECT_EQ(event, "stop");
}

TEST_F(Transfers, ResumesFromARealServer) {
  const std::string body = RandomBytes(2 * 1048576 + 17);
  kit::TempFolder cdn;
  // Only a resumed transfer can end in the right bytes.
  cdn.Write("p/a.bytes", std::string(1000, '!') + body.substr(1000));
  // The cache has the true first 1,000 bytes, where the server's file has only exclamation marks;
  // a whole fetch would carry those into the result.
  folder.Write("out/a.bytes.cache", body.substr(0, 1000));
  const kit::NginxServer nginx(cdn.Path());
  auto handler = New<HttpFileDownloader>(nginx.Url("/p/a.bytes"),
                                         New<DiskFileSaver>(folder.Path("out/a.bytes")));
  handler->SetInterruptRecovery(true);
  // The full length of the file, with the cached part, and not only the bytes still to come.
  handler->ExpectTotalLength = static_cast<int64_t>(body.size());
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed) << handler->ErrorMessage;
  EXPECT_TRUE(Saved("/a.bytes") == body);
}

TEST_F(Transfers, TheAlternativeTransportRefusesEmptyAndUnexpectedLengths) {
  server.Serve("/empty", "");
  server.Serve("/f", "twelve bytes");
  struct Case {
    std::string path;
    std::optional<int64_t> expected;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/empty", std::nullopt, "网络返回数据长度为0:" + server.Url("/empty")},
      {"/f", 5, "请求数据长度跟实际长度不相符:[5,12]\n" + server.Url("/f")},
      {"/f", 12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto handler = New<HttpFileDownloader3>(server.Url(c.path),
                                            New<DiskFileSaver>(folder.Path("out" + c.path)));
    handler->RetryTimes = 0;
    handler->ExpectTotalLength = c.expected;
    handler->Start();
    Finish(handler);
    // An empty message marks the one case that must succeed, so the text doubles as the expected
    // outcome.
    EXPECT_EQ(handler->IsSuccessed, c.message.empty());
    EXPECT_EQ(handler->ErrorMessage, c.message);
  }
  EXPECT_EQ(Saved("/f"), "twelve bytes");
}

TEST_F(Transfers, TheEngineRequestWritesWholeBodiesOnTheMainThread) {
  server.Serve("/f", "engine body");
  auto handler =
      New<StagehstWebRequestDownloader>(server.Url("/f"), New<DiskFileSaver>(folder.Path("out/f")));
  handler->AddReceiver(recorder);
  handler->SetInterruptRecovery(true);  // it cannot resume
  // The setter is ignored by this transport, so code that needs a resume has to read the value
  // back.
  EXPECT_FALSE(handler->GetInterruptRecovery());
  handler->Start();
  Finish(handler);
  EXPECT_TRUE(handler->IsSuccessed);
  EXPECT_EQ(Saved("/f"), "engine body");
  EXPECT_EQ(handler->TotalLength, 11);
  EXPECT_EQ(recorder->received, 11);
  EXPECT_THAT(recorder->events, ElementsAre("start", "success", "stop"));

  // Its failures keep their text, and a full disk is never retried.
  server.Reply("/gone", {.status = 404});
  auto missing = New<StagehstWebRequestDownloader>(server.Url("/gone"), New<EmptySaver>());
  missing->RetryTimes = 1;
  missing->RetryDelay = 0.1f;
  missing->Start();
  Finish(missing);
  EXPECT_EQ(missing->ErrorCode, DownloadErrorCode::NetError);
  EXPECT_THAT(missing->ErrorMessage, HasSubstr("404"));
  // A bad status is retried here: one retry makes two requests.
  EXPECT_EQ(server.Requests("/gone").size(), 2u);

  auto full = New<StagehstWebRequestDownloader>(server.Url("/f"), New<FullDisk>());
  full->Start();
  Finish(full);
  EXPECT_EQ(full->ErrorCode, DownloadErrorCode::WriteDiskDataException);
  EXPECT_THAT(full->ErrorMessage, HasSubstr("写入本地数据异常:"));
  // One failure and no retry. This differs from HttpFileDownloader, which in the test of lasting
  // failures tries the full disk again and ends in InnerError.
  EXPECT_EQ(full->LastRetryTimes, 1);
}

TEST_F(Transfers, ACoroutineAwaitsAnEngineRequest) {
  server.Serve("/f", "awaited");
  std::string body;
  const auto request = engine::WebRequest::Get(server.Url("/f"));
  AwaitRequest(request, body);
  // The coroutine has returned at its suspension, and body stays empty until frames let the
  // request complete.
  EXPECT_EQ(body, "");
  ASSERT_TRUE(StepUntil([&] { return !body.empty(); }));
  EXPECT_EQ(body, "awaited");
  // The assignment clears body and passes it on by reference. No frame is stepped before the
  // check, so the coroutine must have run through without suspending.
  AwaitRequest(request, body = "");  // a completed one goes on at once
  EXPECT_EQ(body, "awaited");
}

TEST_F(Transfers, TheEngineRequestCanBeStoppedAndCanKeepABundle) {
  server.Serve("/f", "x");
  const kit::Gate gate = server.NewGate();
  server.Inject("/f", {.stall = gate});
  auto handler = New<StagehstWebRequestDownloader>(server.Url("/f"), New<EmptySaver>());
  handler->AddReceiver(recorder);
  handler->Start();
  ASSERT_TRUE(StepUntil([&] { return gate.Arrivals() == 1; }));
  handler->Stop();
  ASSERT_TRUE(StepUntil([&] { return handler->GetState() == State::Stoped; }));
  EXPECT_THAT(recorder->events, ElementsAre("start", "stop"));
  gate.Open();

  // A served bundle is needed, as this handler keeps what it loaded in memory while the saver
  // writes nothing to the folder.
  server.Serve("/art.bundle", engine::BundleWriter("art").Finish());
  auto bundle = New<StagehstWebRequestABDownloader>(server.Url("/art.bundle"), New<EmptySaver>());
  bundle->Start();
  Finish(bundle);
  EXPECT_TRUE(bundle->IsSuccessed);
  EXPECT_TRUE(bundle->GetDownloadedDatas());
}

TEST_F(Transfers, AScriptDownloadsAFileAndQuitsInTheMiddleOfAnother) {
  server.Serve("/a", "from a script");
  server.Serve("/slow", RandomBytes(100000));
  // The gate gets no name because it is never opened: the second download is still waiting after
  // 1,000 bytes when the script ends.
  server.Inject("/slow", {.stall = server.NewGate(), .stallAfter = 1000});
  Lua()->Globals()->Set("root", server.Url());
  Lua()->Globals()->Set("folder", folder.Path());
  // The listener's callbacks are plain Lua functions. The text "from a script" has 13 bytes, which
  // is the TotalLength that the success reports before the stop.
  RunLua(R"(
    local D = Host.Ostrel.Download
    local handler = D.HttpFileDownloader(root .. "/a", D.DiskFileSaver(folder .. "/a"))
    local events = {}
    local listener = D.DownloadHandlerReceiverListener()
    listener.onSuccess = function(h) events[#events + 1] = "success " .. h.TotalLength end
    listener.onStop = function() events[#events + 1] = "stop" end
    handler:AddReceiver(listener)
    handler:Start()
    waitUntil(function() return handler.IsDone end)
    assertEqual(table.concat(events, ", "), "success 13, stop")
    assertEqual(handler.Progress, 1)
    local slow = D.HttpFileDownloader(root .. "/slow", D.DiskFileSaver(folder .. "/slow"))
    slow:Start()
    waitUntil(function() return slow.DownloadedLength >= 1000 end)
  )");
  EXPECT_EQ(files::ReadBytes(folder.Path("a")), "from a script");
  // The test ends here with the second download in the middle of its body.
}

/// Starts itself again as a game that downloads on and on, and kills that at random moments.
class KilledDownloads : public Transfers {
 protected:
  static constexpr size_t kSize = 6000000;

  // The child's side of the test. It goes round until it is killed, and checks at the start of
  // each round what the last round, or an earlier launch, has left in the folder. A failed check
  // returns from here, and the parent then finds the wrong output or exit code.
  void DownloadUntilKilled() {
    const std::string body = RandomBytes(kSize);
    const std::string target = path::Combine(std::getenv("DL_FOLDER"), "a.bytes");
    DownloadManager::GetSpeedLimit()->SetSpeed(6000000);
    for (;;) {
      // A file under its final name is always whole, and the part never grows past it.
      if (files::Exists(target)) {
        ASSERT_TRUE(files::ReadBytes(target) == body);
        files::Delete(target);
      }
      if (files::Exists(target + ".cache")) ASSERT_LE(files::Size(target + ".cache"), kSize);
      // The parent waits for this word before it kills, so each launch has checked its folder at
      // least once.
      Console::Log("checked");
      auto handler =
          New<HttpFileDownloader>(std::string(serverUrl) + "/a.bytes", New<DiskFileSaver>(target));
      handler->SetInterruptRecovery(true);
      handler->ExpectTotalLength = kSize;
      handler->Start();
      ASSERT_TRUE(StepUntil([&] { return handler->IsDone.load(); }));
      ASSERT_TRUE(handler->IsSuccessed) << handler->ErrorMessage;
    }
  }

  // Null in the parent and set in the child, which is how the one test body knows its role.
  const char* const serverUrl = std::getenv("DL_SERVER");
};

TEST_F(KilledDownloads, EveryLaunchFindsAWholeFileOrAPart) {
  if (serverUrl) return DownloadUntilKilled();
  server.Serve("/a.bytes", RandomBytes(kSize));
  std::mt19937 random(3);
  for (int launch = 0; launch < 40; ++launch) {
    // Runs this program again with only this test. The data folder is the same for all launches,
    // so what one leaves is what the next one finds.
    kit::ChildProcess game(
        {kit::ThisProgram(), "--gtest_filter=KilledDownloads.EveryLaunchFindsAWholeFileOrAPart"},
        {"DL_SERVER=" + server.Url(), "DL_FOLDER=" + folder.Path("data")});
    ASSERT_TRUE(game.WaitForText("checked")) << game.Output() << game.Errors();
    // Up to half a second, so that the kill falls at various points of the download.
    usleep(random() % 500000);
    game.Signal(SIGKILL);
    // 128 + SIGKILL is 137. A child whose checks had failed would have ended by itself with
    // another code.
    ASSERT_EQ(game.Wait(), 128 + SIGKILL) << game.Output() << game.Errors();
  }
  // Some launches resumed a part that an earlier one had left.
  size_t resumed = 0;
  for (const auto& request : server.Requests("/a.bytes"))
    resumed += request.Header("Range").has_value();
  // Without this the test could pass even if each launch had begun from the first byte.
  EXPECT_GT(resumed, 0u);
}

}  // namespace
}  // namespace ostrel::packages
