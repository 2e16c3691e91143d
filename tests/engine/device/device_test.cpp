#include <sys/stat.h>

#include "base/files.h"
#include "engine/device/java_bridge.h"
#include "engine/device/preferences.h"
#include "engine/device/web_request.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"

namespace ostrel::engine {
namespace {

using Result = WebRequest::Result;
using namespace std::string_literals;

class DeviceTest : public kit::EngineTest {
 protected:
  Result Finish(const Ref<WebRequest>& request) {
    request->Send();
    EXPECT_TRUE(StepUntil([&] { return request->IsDone(); }));
    return request->GetResult();
  }
};

TEST_F(DeviceTest, PreferencesAreReadFromAndSavedToAPrivateFile) {
  const std::string stored = "Ostrel preferences 1\n\x01n\x00\x07\x00\x00\x00"s;
  const std::string file = dataFolder.Write("preferences", stored);
  EXPECT_EQ(Preferences::GetInt("n"), 7);
  EXPECT_EQ(Preferences::GetString("n", "fallback"), "fallback");

  Preferences::SetString("t", "\xff\0"s);
  Preferences::Save();
  EXPECT_EQ(files::ReadBytes(file), stored + "\x01t\x02\x02\xff\0"s);
  struct stat facts{};
  stat(file.c_str(), &facts);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

TEST_F(DeviceTest, ALocalFileIsReadOnlyWhenThatIsAllowed) {
  const std::string address = "file://" + dataFolder.Write("secret", "text");
  EXPECT_EQ(Finish(New<WebRequest>(address)), Result::ConnectionError);
  const auto allowed = New<WebRequest>(address);
  allowed->allowLocalFile = true;
  EXPECT_EQ(Finish(allowed), Result::Success);
  EXPECT_EQ(allowed->GetText(), "text");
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
  refused->onBlock = [](std::string_view) { return false; };
  EXPECT_EQ(Finish(refused), Result::DataError);

  server.Inject("/gbk", {.stall = server.NewGate()});
  std::optional<Result> aborted;
  {
    const auto request = WebRequest::Get(server.Url("/gbk"));
    request->WhenDone(
        [&aborted, weak = Weak<WebRequest>(request)] { aborted = weak->GetResult(); });
    request->Abort();
  }
  EXPECT_TRUE(StepUntil([&] { return aborted == Result::ConnectionError; }));
}

TEST_F(DeviceTest, ATargetFileIsReplacedOnlyByAWholeBody) {
  kit::HttpTestServer server;
  server.Serve("/file", "the new bytes");
  server.Inject("/file", {.truncateAfter = 4});
  const std::string file = dataFolder.Write("down/file", "old");
  for (const char* expected : {"old", "the new bytes"}) {
    const auto request = New<WebRequest>(server.Url("/file"));
    request->targetFile = file;
    Finish(request);
    EXPECT_EQ(files::ReadBytes(file), expected);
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
        return taken += std::ssize(block), true;
      };
    }
    if (sink == Sink::File) request->targetFile = file;
    EXPECT_EQ(Finish(request), Result::DataError);
    EXPECT_EQ(request->GetError(), "the body is longer than 1048576 bytes");
    EXPECT_LE(request->GetReceivedBytes(), kBound);
    EXPECT_LE(taken, kBound);
    EXPECT_EQ(request->GetData(), "");
  }
  EXPECT_TRUE(!files::FolderExists(dataFolder.Path("down")) ||
              files::List(dataFolder.Path("down")).empty());

  // The body of an error is held to the bound too, and one within it is kept.
  server.Reply("/failing", {.status = 500, .body = "no"});
  for (const bool isEndless : {false, true}) {
    if (isEndless) server.Inject("/failing", {.overrun = 256 << 20}, kit::HttpTestServer::kAlways);
    const auto request = New<WebRequest>(server.Url("/failing"));
    request->bodyLimit = kBound;
    EXPECT_EQ(Finish(request), isEndless ? Result::DataError : Result::ProtocolError);
    EXPECT_EQ(request->GetData(), isEndless ? "" : "no");
  }

  // A script's request has no time-out, and stops at the bound that every request takes.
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

}  // namespace
}  // namespace ostrel::engine
