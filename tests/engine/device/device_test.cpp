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

}  // namespace
}  // namespace ostrel::engine
