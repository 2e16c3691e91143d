/*
 * Checks saved preferences and web requests against real files, a second process and a local HTTP
 * server. A typical test tells the server what to reply or how to misbehave, sets bounds and a
 * sink on a request, lets Finish step the engine until it is done, and then looks at the result,
 * the error text and what is left in the data folder. The server's replies and faults must be set
 * before the request is sent. Scripts run through RunLua test the same request class from Lua.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/files.h"
#include "engine/device/java_bridge.h"
#include "engine/device/preferences.h"
#include "engine/device/web_request.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/small_disk.h"

namespace ostrel::engine {
namespace {

using Result = WebRequest::Result;
using namespace std::string_literals;

class DeviceTest : public kit::EngineTest {
 protected:
  // Sends the request and runs frames until it is done. The expectation does not stop the test, so
  // a request that never ends is reported here and its unfinished result is still returned.
  Result Finish(const Ref<WebRequest>& request) {
    request->Send();
    EXPECT_TRUE(StepUntil([&] { return request->IsDone(); }));
    return request->GetResult();
  }
};

TEST_F(DeviceTest, PreferencesAreReadFromAndSavedToAPrivateFile) {
  // The s suffix keeps the zero bytes, at the first of which a plain literal would end when made
  // into a string.
  const std::string stored = "Ostrel preferences 1\n\x01n\x00\x07\x00\x00\x00"s;
  const std::string file = dataFolder.Write("preferences", stored);
  EXPECT_EQ(Preferences::GetInt("n"), 7);
  // The key exists but holds a number, so asking for a string gives the fallback instead of a
  // conversion.
  EXPECT_EQ(Preferences::GetString("n", "fallback"), "fallback");

  Preferences::SetString("t", "\xff\0"s);
  Preferences::Save();
  // Saving keeps the entry that was read and adds the new one, whose value may hold bytes that are
  // not valid text, and a zero.
  EXPECT_EQ(files::ReadBytes(file), stored + "\x01t\x02\x02\xff\0"s);
  struct stat facts{};
  stat(file.c_str(), &facts);
  // The mask drops the file type bits; what remains lets the owner alone read and write.
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

// A second copy of the game on the same data folder saves its own keys between two saves of this
// one: the file keeps both copies' keys, and what each deleted stays deleted.
TEST_F(DeviceTest, TwoProcessesOnOneDataFolderKeepEachOthersKeys) {
  Preferences::SetString("shared", "before");
  Preferences::SetString("gone", "before");
  Preferences::Save();
  // The child starts with a copy of this process's preferences as they were just saved. It leaves
  // through _exit, so it runs neither the rest of the tests nor the clean-up of a folder that the
  // parent still uses.
  const pid_t child = ::fork();
  if (child == 0) {
    Preferences::SetString("theirs", "1");
    Preferences::SetString("shared", "theirs");
    Preferences::DeleteKey("gone");
    Preferences::Save();
    ::_exit(0);
  }
  int status = 0;
  // The parent must save after the child has, or there would be nothing of the child's to keep.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Preferences::SetString("mine", "2");
  Preferences::Save();
  const std::string saved = files::ReadBytes(dataFolder.Path("preferences"));
  // The keys come out sorted. "shared" has the child's value, since this process has not changed
  // it after its own save. The literals are split because a digit straight after \x01 would be
  // read as part of the escape.
  EXPECT_EQ(saved,
            "Ostrel preferences 1\n\x04mine\x02\x01"
            "2\x06shared\x02\x06theirs"
            "\x06theirs\x02\x01"
            "1"s);
}

TEST_F(DeviceTest, ALocalFileIsReadOnlyWhenThatIsAllowed) {
  const std::string address = "file://" + dataFolder.Write("secret", "text");
  EXPECT_EQ(Finish(New<WebRequest>(address)), Result::ConnectionError);
  const auto allowed = New<WebRequest>(address);
  allowed->allowLocalFile = true;
  EXPECT_EQ(Finish(allowed), Result::Success);
  EXPECT_EQ(allowed->GetText(), "text");
  // A test process has no activity, and the bridge reports that by throwing.
  EXPECT_THROW(JavaBridge::Current().CurrentActivity(), Error);
}

TEST_F(DeviceTest, ARequestEndsInTheResultThatItsReplyCallsFor) {
  kit::HttpTestServer server;
  server.Reply("/gbk", {200, "\xC4\xE3", {{"Content-Type", "text/plain; charset=GBK"}}});
  const auto decoded = New<WebRequest>(server.Url("/gbk"));
  EXPECT_EQ(Finish(decoded), Result::Success);
  EXPECT_EQ(decoded->GetText(), "你");

  const auto missing = New<WebRequest>(server.Url("/missing"));
  EXPECT_EQ(Finish(missing), Result::ProtocolError);
  EXPECT_THAT(missing->GetError(), ::testing::StartsWith("HTTP/1.1 404"));

  const auto refused = New<WebRequest>(server.Url("/gbk"));
  // A receiver that returns false refuses the body, which ends the request as a data error
  // although the reply was fine.
  refused->onBlock = [](std::string_view) { return false; };
  EXPECT_EQ(Finish(refused), Result::DataError);

  // The gate holds the reply back, so the request cannot finish before it is aborted.
  server.Inject("/gbk", {.stall = server.NewGate()});
  std::optional<Result> aborted;
  {
    const auto request = WebRequest::Get(server.Url("/gbk"));
    // The callback holds the request weakly, because a strong reference stored in the request
    // itself would keep it alive for good. The block drops the last local reference, yet the
    // callback must still find the request alive.
    request->WhenDone(
        [&aborted, weak = Weak<WebRequest>(request)] { aborted = weak->GetResult(); });
    request->Abort();
  }
  EXPECT_TRUE(StepUntil([&] { return aborted == Result::ConnectionError; }));
}

TEST_F(DeviceTest, ATargetFileIsReplacedOnlyByAWholeBody) {
  kit::HttpTestServer server;
  server.Serve("/file", "the new bytes");
  // The fault applies to one reply, so the first request is cut off after four bytes and the
  // second gets the whole body.
  server.Inject("/file", {.truncateAfter = 4});
  const std::string file = dataFolder.Write("down/file", "old");
  for (const char* expected : {"old", "the new bytes"}) {
    const auto request = New<WebRequest>(server.Url("/file"));
    request->targetFile = file;
    Finish(request);
    EXPECT_EQ(files::ReadBytes(file), expected);
    // One file in the folder means that the cut-off download left no partial file beside the
    // target.
    EXPECT_EQ(files::List(dataFolder.Path("down")).size(), 1u);
  }
}

TEST_F(DeviceTest, ABodyPastItsBoundFailsWhereverItWouldGo) {
  kit::HttpTestServer server;
  server.Serve("/endless", "the start");
  server.Inject("/endless", {.overrun = 256 << 20}, kit::HttpTestServer::kAlways);
  constexpr int64_t kBound = 1 << 20;
  const std::string file = dataFolder.Path("down/endless");
  enum class Sink { Memory, Blocks, File };
  for (const Sink sink : {Sink::Memory, Sink::Blocks, Sink::File}) {
    const auto request = New<WebRequest>(server.Url("/endless"));
    request->bodyLimit = kBound;
    int64_t taken = 0;
    if (sink == Sink::Blocks) {
      request->onBlock = [&taken](std::string_view block) {
        // The comma expression counts the block and then returns true, so the receiver itself
        // refuses nothing and the failure can come from the bound alone.
        return taken += std::ssize(block), true;
      };
    }
    if (sink == Sink::File) request->targetFile = file;
    EXPECT_EQ(Finish(request), Result::DataError);
    EXPECT_EQ(request->GetError(), "the body is longer than 1048576 bytes");
    EXPECT_LE(request->GetReceivedBytes(), kBound);
    EXPECT_LE(taken, kBound);
    // Even with the memory sink, a body that broke its bound is not handed out in part.
    EXPECT_EQ(request->GetData(), "");
  }
  // The folder may not have been made at all, and is listed only if it exists.
  EXPECT_TRUE(!files::FolderExists(dataFolder.Path("down")) ||
              files::List(dataFolder.Path("down")).empty());

  // The body of an error is held to the bound too, and one within it is kept.
  server.Reply("/failing", {.status = 500, .body = "no"});
  // The plain reply must be tried first, because the overrun stays in force once it is injected.
  for (const bool isEndless : {false, true}) {
    if (isEndless) server.Inject("/failing", {.overrun = 256 << 20}, kit::HttpTestServer::kAlways);
    const auto request = New<WebRequest>(server.Url("/failing"));
    request->bodyLimit = kBound;
    EXPECT_EQ(Finish(request), isEndless ? Result::DataError : Result::ProtocolError);
    EXPECT_EQ(request->GetData(), isEndless ? "" : "no");
  }

  // A script's request stops at the bound that every request takes.
  Lua()->Globals()->Set("url", server.Url("/endless"));
  RunLua(R"(
    local WebRequest = Host.Stagehost.WebRequest
    assertEqual(WebRequest.defaultBodyLimit, 64 * 1024 * 1024)
    WebRequest.defaultBodyLimit = 100000
    local request = WebRequest.Get(url)
    waitUntil(function() return request.isDone end)
    assertEqual(request.result, WebRequest.Result.DataError)
    assertEqual(request.data, ""))");
}

// A file may be as long as the server announces; a size that the caller lists holds it shorter.
TEST_F(DeviceTest, AFileTakesTheAnnouncedOrListedLengthAndMemoryTheBound) {
  kit::HttpTestServer server;
  const std::string large(300000, 'l');
  server.Serve("/large", large);
  const std::string file = dataFolder.Path("down/large");
  struct Case {
    bool toFile;
    std::optional<int64_t> listed;
    Result result;
  };
  // The limit of 1000 stops the body in memory but not the file, which may take its announced
  // 300000 bytes. For the file listed at 1000 it is the listed length that stops it, with the same
  // words.
  for (const auto& [toFile, listed, result] :
       {Case{true, std::nullopt, Result::Success}, Case{true, 300000, Result::Success},
        Case{true, 1000, Result::DataError}, Case{false, std::nullopt, Result::DataError}}) {
    // A file left by an earlier case would make the check for existence below meaningless.
    files::Delete(file);
    const auto request = New<WebRequest>(server.Url("/large"));
    request->bodyLimit = 1000;
    request->listedLength = listed;
    if (toFile) request->targetFile = file;
    EXPECT_EQ(Finish(request), result);
    EXPECT_EQ(files::Exists(file), result == Result::Success);
    if (result == Result::Success) EXPECT_EQ(files::ReadBytes(file), large);
    if (result == Result::DataError) {
      EXPECT_EQ(request->GetError(), "the body is longer than 1000 bytes");
    }
  }
}

// What the disk cannot take is refused before a byte is written; what it can take is written.
TEST_F(DeviceTest, AFileLongerThanTheFreeSpaceIsRefusedBeforeWriting) {
  kit::HttpTestServer server;
  server.Serve("/list", std::string(1000, 'l'));
  // Without an announced length, the listed one is all that can be compared with the free space.
  server.Inject("/list", {.omitLength = true}, kit::HttpTestServer::kAlways);
  const std::string file = dataFolder.Path("down/list");
  // No disk has 2^62 bytes free, so the first case must be refused; it runs first so that the
  // folder is still without files.
  for (const int64_t listed : {int64_t{1} << 62, int64_t{1000}}) {
    const auto request = New<WebRequest>(server.Url("/list"));
    request->listedLength = listed;
    request->targetFile = file;
    const bool fits = listed == 1000;
    EXPECT_EQ(Finish(request), fits ? Result::Success : Result::DataError);
    if (!fits) EXPECT_THAT(request->GetError(), testing::HasSubstr("free"));
    EXPECT_EQ(files::Exists(file), fits);
    const std::string folder = dataFolder.Path("down");
    EXPECT_EQ(files::FolderExists(folder) ? files::List(folder).size() : 0u, fits ? 1u : 0u);
  }
}

// A body of unknown length is watched as it grows: one that the disk cannot take ends with the same
// data error before the disk is full, and leaves nothing; the disk is asked a few times, not once a
// block.
TEST_F(DeviceTest, ABodyOfUnknownLengthEndsBeforeTheDiskIsFull) {
  kit::HttpTestServer server;
  server.Serve("/small", std::string(600'000, 's'));
  server.Serve("/large", std::string(3 << 20, 'l'));
  server.Inject("/*", {.omitLength = true}, kit::HttpTestServer::kAlways);
  // The disk holds 1048576 bytes: the small body of 600000 fits, the large one of 3145728 does
  // not.
  const kit::SmallDisk disk(dataFolder.Path("down"), 1 << 20);
  for (const char* name : {"/small", "/large"}) {
    const auto request = New<WebRequest>(server.Url(name));
    request->targetFile = dataFolder.Path("down") + name;
    // Comparing with a string_view compares the characters; two plain pointers would compare
    // addresses.
    const bool fits = name == std::string_view("/small");
    EXPECT_EQ(Finish(request), fits ? Result::Success : Result::DataError) << name;
    if (!fits) EXPECT_THAT(request->GetError(), testing::HasSubstr("free"));
    // After the second request the one file is still the small one, so the large one left nothing.
    EXPECT_EQ(files::List(dataFolder.Path("down")).size(), 1u);
  }
  // The free space is 448576 again, so what the refused body had taken was given back. The
  // questions are counted over both downloads.
  EXPECT_EQ(disk.Free(), (1 << 20) - 600'000);
  EXPECT_LE(disk.Questions(), 16);
}

// A script makes a request, sets its bounds and sends it; silence and a trickle end it.
TEST_F(DeviceTest, AScriptBoundsItsRequestBeforeItSendsIt) {
  kit::HttpTestServer server;
  server.Serve("/*", std::string(2000, 'b'));
  server.Inject("/silent", {.stall = server.NewGate()}, kit::HttpTestServer::kAlways);
  server.Inject("/stalled", {.stall = server.NewGate(), .stallAfter = 10},
                kit::HttpTestServer::kAlways);
  server.Inject("/trickle", {.trickle = 0.05}, kit::HttpTestServer::kAlways);
  Lua()->Globals()->Set("root", server.Url());
  // Each failing case shortens one bound to a fraction of a second and leaves the others at their
  // defaults, so the error text tells which bound ended it. A timeout of 0 sets no deadline.
  // WebRequest.Get has already sent its request, so sending that again must fail, while the
  // constructor leaves time to set bounds. A request copies the defaults when it is made: putting
  // defaultTimeout back to 0 does not change the one made before.
  RunLua(R"(
    local WebRequest = Host.Stagehost.WebRequest
    assertEqual(WebRequest.defaultResponseTimeout, 30)
    assertEqual(WebRequest.defaultStallTimeout, 30)
    assertEqual(WebRequest.defaultMinSpeed, 1024)
    assertEqual(WebRequest.defaultMinSpeedTime, 10)
    assertEqual(WebRequest.defaultTimeout, 0)
    local function fetch(path, set)
      local request = WebRequest(root .. path)
      assertEqual(request.responseTimeout, 30)
      assertEqual(request.timeout, 0)
      set(request)
      request:Send()
      waitUntil(function() return request.isDone end)
      return request
    end
    local cases = {
      {"/silent", function(r) r.responseTimeout = 0.2 end, "did not answer"},
      {"/silent", function(r) r.timeout = 0.2 end, "timed out"},
      {"/stalled", function(r) r.stallTimeout = 0.2 end, "stopped sending"},
      {"/trickle", function(r) r.minSpeed = 1000; r.minSpeedTime = 0.2 end, "under the floor"},
    }
    for _, case in ipairs(cases) do
      local request = fetch(case[1], case[2])
      assertEqual(request.result, WebRequest.Result.ConnectionError)
      assert(request.error:find(case[3], 1, true), request.error)
    end
    local whole = fetch("/whole", function(r) r.minSpeed = 10 end)
    assertEqual(whole.result, WebRequest.Result.Success)
    assertEqual(#whole.data, 2000)
    local sent = WebRequest.Get(root .. "/whole")
    assert(not pcall(function() sent:Send() end))
    -- A default set from Lua is what a new request takes, and its deadline holds.
    WebRequest.defaultTimeout = 0.2
    local bounded = WebRequest(root .. "/silent")
    WebRequest.defaultTimeout = 0
    assertEqual(bounded.timeout, 0.2)
    bounded:Send()
    waitUntil(function() return bounded.isDone end)
    assertEqual(bounded.result, WebRequest.Result.ConnectionError)
    assert(bounded.error:find("timed out", 1, true), bounded.error)
  )");
}

}  // namespace
}  // namespace ostrel::engine
