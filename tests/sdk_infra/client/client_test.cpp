#include <atomic>
#include <iostream>

#include "base/clock.h"
#include "base/crypto.h"
#include "base/files.h"
#include "engine/device/application.h"
#include "engine/device/web_request.h"
#include "kit/small_disk.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/sdk_fixture.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/timers/executors.h"
#include "sdk_infra/timers/timmer.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk_infra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using ::testing::StartsWith;

class SdkClient : public SdkFixture {
 protected:
  std::string Outcome() {
    EXPECT_TRUE(StepUntil([&] { return !outcome.empty(); }));
    return std::exchange(outcome, {});
  }

  std::string outcome;
  TovinNetwork::OnSuc onSuc = [this](const std::string& text) { outcome += "ok " + text; };
  TovinNetwork::OnError onError = [this](const std::string& text) { outcome += "error " + text; };
};

TEST_F(SdkClient, RequestsCarryTheSessionAndTheLogDoesNot) {
  TovinSDKCache::tovin_uid = "u/1";
  TovinSDKCache::tovin_token = "SECRET";
  server.Serve("/a", R"({"login_token":"SECRET","in":"{\"token\":\"SECRET\"}"})");
  TovinNetwork::Instance()->DoGet(server.Url("/a?version=9"), onSuc, onError);
  EXPECT_TRUE(StageNode::Find("TovinLoadingView"));
  EXPECT_THAT(Outcome(), StartsWith("ok {"));
  EXPECT_FALSE(StageNode::Find("TovinLoadingView"));
  TovinNetwork::Instance()->DoPost(server.Url("/b"), Json::Object({{"token", "SECRET &"}}), onSuc,
                                   onError);
  EXPECT_EQ(Outcome(), "error HTTP/1.1 404 Not Found");
  // The log names the address that failed, not only how.
  EXPECT_THAT(ConsoleText(), HasSubstr(server.Url("/b") + ": HTTP/1.1 404 Not Found"));

  const auto requests = server.Requests();
  EXPECT_EQ(requests.at(0).query, "version=9&tovin_uid=u/1&tovin_token=SECRET&t_c_version=0.1.13");
  EXPECT_EQ(requests.at(0).Header("x-t-uid"), "u%2F1");
  EXPECT_FALSE(requests.at(0).Header("x-t-channel-uid"));
  EXPECT_EQ(requests.at(1).body,
            "token=SECRET+%26&tovin_uid=u%2F1&tovin_token=SECRET&t_c_version=0.1.13&version=1.0.0");
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("SECRET")));
}

TEST_F(SdkClient, BadRequestsEndInTheErrorCallback) {
  const Weak<TovinNetwork> network = TovinNetwork::Instance();
  network->DoGet(" ", onSuc, onError);
  EXPECT_EQ(std::exchange(outcome, {}), "error url is null");
  // A launch record without a domain leaves the SDK's addresses without their server.
  TovinConfig::domain = "";
  for (const bool post : {false, true}) {
    post ? network->DoPost("/api/p1/init", Json::Object(), onSuc, onError)
         : network->DoGet("/api/p1/init?version=1", onSuc, onError);
    EXPECT_EQ(std::exchange(outcome, {}),
              "error the SDK has no server for '/api/p1/init': SDKConfigration.domain, the address "
              "of the publisher's server, is empty. Run with --stand-in, which serves one on "
              "loopback, or set it with --set SDKConfigration.domain=http://HOST:PORT");
    ExpectError("the SDK has no server for '/api/p1/init'");
  }
  EXPECT_FALSE(StageNode::Find("TovinLoadingView"));
  network->DoGet("file://" + dataFolder.Write("private", "x"), onSuc, onError, false, false);
  EXPECT_THAT(Outcome(), StartsWith("error "));
  TovinNetwork::ShowLoading();
  network->DoPost(server.Url(), Json::Object({{"a", nullptr}}), onSuc, onError);
  EXPECT_THAT(Outcome(), StartsWith("error "));
  EXPECT_FALSE(StageNode::Find("TovinLoadingView"));
  ExpectError("has no value");

  // A list whose connection is lost at every try fails after its tries, and the old one stays.
  TovinNetwork::listRetryPause = 0.01;
  server.Serve("/list", "a new list");
  server.Inject("/list", {.drop = true}, kit::HttpTestServer::kAlways);
  network->DoDownload(server.Url("/list"), dataFolder.Write("list", "old"), {}, onSuc, onError);
  EXPECT_THAT(Outcome(), StartsWith("error "));
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("list")), "old");
}

// The server's length bounds a file that no list sizes, however much longer than a body may be.
TEST_F(SdkClient, TheMainThreadDownloadsResume) {
  WebRequest::defaultBodyLimit = 1 << 20;
  const std::string bytes = RandomBytes(3 << 20);
  server.Serve("/f", bytes);
  TovinNetwork::OnContinue next;
  next = [&](const std::string& url, const std::string& path) {
    TovinNetwork::Instance()->DownloadBreakpoint(url, path, {}, onSuc, onError, next);
  };
  next(server.Url("/f"), dataFolder.Write("f", bytes.substr(0, 10)));
  EXPECT_EQ(Outcome(), "ok " + dataFolder.Path("f"));
  EXPECT_EQ(server.Requests().at(1).Header("Range"), "bytes=10-");

  const std::vector<DownloadBean> beans{
      {server.Url("/f"), dataFolder.Write("g", bytes.substr(0, 5))}};
  TovinNetwork::Instance()->DownloadNew(
      std::make_shared<DownloadTask>("", beans, onSuc, nullptr, onError));
  EXPECT_THAT(Outcome(), StartsWith("ok "));
  for (const char* name : {"f", "g"}) EXPECT_TRUE(files::ReadBytes(dataFolder.Path(name)) == bytes);
}

TEST_F(SdkClient, AnEndlessBodyFailsAndAListedFileKeepsToItsSize) {
  server.Serve("/endless", RandomBytes(1000));
  server.Inject("/endless", {.ignoreRanges = true, .overrun = 256 << 20},
                kit::HttpTestServer::kAlways);
  WebRequest::defaultBodyLimit = 1 << 20;
  const Weak<TovinNetwork> network = TovinNetwork::Instance();
  network->DoGet(server.Url("/endless"), onSuc, onError);
  EXPECT_EQ(Outcome(), "error the body is longer than 1048576 bytes");
  network->DoDownload(server.Url("/endless"), dataFolder.Write("list", "old"), {}, onSuc, onError);
  EXPECT_THAT(Outcome(), StartsWith("error "));
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("list")), "old");

  const std::vector<DownloadBean> beans{
      {.url = server.Url("/endless"), .localPath = dataFolder.Write("f", "part"), .size = 1000}};
  network->DownloadNew(std::make_shared<DownloadTask>("", beans, onSuc, nullptr, onError));
  EXPECT_THAT(Outcome(), StartsWith("error "));
  EXPECT_LE(files::Size(dataFolder.Path("f")), 1000);

  // A file listed without a size is held to the bound of every body, on the workers too.
  const std::vector<DownloadBean> unsized{
      {.url = server.Url("/endless"), .localPath = dataFolder.Path("u")}};
  network->MultiDownload(std::make_shared<DownloadTask>("", unsized, onSuc, nullptr, onError));
  EXPECT_EQ(Outcome(), "error " + dataFolder.Path("u") + " 文件下载异常1");
  EXPECT_LE(files::Size(dataFolder.Path("u")), 1 << 20);

  // A listed size bounds a file that is longer than a body may be.
  const std::string big = RandomBytes(3 << 20);
  server.Serve("/big", big);
  const std::vector<DownloadBean> listed{
      {.url = server.Url("/big"), .localPath = dataFolder.Path("big"), .size = 3 << 20}};
  network->DownloadNew(std::make_shared<DownloadTask>("", listed, onSuc, nullptr, onError));
  EXPECT_THAT(Outcome(), StartsWith("ok "));
  EXPECT_TRUE(files::ReadBytes(dataFolder.Path("big")) == big);
}

// 1500 bytes a second pass a floor of 1000: a call and a list of an announced 3 kB take the two
// seconds that they need, far past the deadline. Without an announced length, both end at the
// deadline, as the read of an address does, and the next download of the list goes on from what
// came.
TEST_F(SdkClient, ACallOrAListOverTheFloorTakesTheTimeItsSizeTakes) {
  const std::string list = RandomBytes(3000);
  server.Serve("/steady", list);
  server.Inject("/steady", {.trickle = 0.02, .trickleBytes = 30}, 2);
  WebRequest::defaultBounds.Set({.response = 5, .stall = 5, .floor = 1000, .span = 0.2});
  TovinNetwork::deadline = 0.5;
  const Weak<TovinNetwork> network = TovinNetwork::Instance();
  const std::string path = dataFolder.Write("list", "old");
  for (const bool isList : {false, true}) {
    const double start = MonotonicSeconds();
    isList ? network->DoDownload(server.Url("/steady"), path, {}, onSuc, onError)
           : network->DoGet(server.Url("/steady"), onSuc, onError);
    EXPECT_THAT(Outcome(), StartsWith("ok ")) << isList;
    std::cout << (isList ? "a list" : "a call") << " of 3 kB at 1500 B/s took "
              << MonotonicSeconds() - start << " s\n";
  }
  EXPECT_TRUE(files::ReadBytes(path) == list);

  server.Inject("/steady", {.omitLength = true, .trickle = 0.02, .trickleBytes = 30}, 3);
  for (const bool isList : {false, true}) {
    isList ? network->DoDownload(server.Url("/steady"), dataFolder.Write("list", "old"), {}, onSuc,
                                 onError)
           : network->DoGet(server.Url("/steady"), onSuc, onError);
    EXPECT_THAT(Outcome(), testing::AllOf(StartsWith("error "), HasSubstr("timed out"))) << isList;
  }
  // So does the read of an address, which answers with what came.
  server.Serve("/text", std::string(3000, 'a'));
  server.Inject("/text", {.omitLength = true, .trickle = 0.02, .trickleBytes = 30});
  network->DoGetLocalFileContent(server.Url("/text"), onSuc);
  EXPECT_LT(Outcome().size(), 3000u);
  EXPECT_EQ(files::ReadBytes(path), "old");
  server.ClearFaults();
  network->DoDownload(server.Url("/steady"), path, {}, onSuc, onError);
  EXPECT_THAT(Outcome(), StartsWith("ok "));
  EXPECT_TRUE(files::ReadBytes(path) == list);
  const std::optional<std::string> range = server.Requests("/steady").back().Header("Range");
  ASSERT_TRUE(range);
  EXPECT_THAT(*range, testing::MatchesRegex("bytes=[1-9][0-9]*-"));
}

// The rest of a resumed file has the time that it takes at the floor, not the deadline of a call.
TEST_F(SdkClient, AResumedFileHasTheTimeThatItsRestTakes) {
  const std::string bytes = RandomBytes(3000);
  server.Serve("/f", bytes);
  server.Inject("/f", {.trickle = 0.02, .trickleBytes = 30}, kit::HttpTestServer::kAlways);
  WebRequest::defaultBounds.Set(
      {.response = 5, .stall = 5, .floor = 1000, .span = 0.2, .deadline = 0.5});
  const std::vector<DownloadBean> beans{{.url = server.Url("/f"),
                                         .localPath = dataFolder.Write("f", bytes.substr(0, 1)),
                                         .size = 3000}};
  TovinNetwork::Instance()->DownloadNew(
      std::make_shared<DownloadTask>("", beans, onSuc, nullptr, onError));
  EXPECT_THAT(Outcome(), StartsWith("ok "));
  EXPECT_TRUE(files::ReadBytes(dataFolder.Path("f")) == bytes);
}

// A list cut short whose file changes on the server before the rest is asked for is fetched whole
// again, never the start of one version and the rest of another: the server's version goes with
// the rest asked for, and a range of another version, from a server that ignores that, is dropped.
TEST_F(SdkClient, AListThatChangedOnTheServerIsNotPiecedTogether) {
  TovinNetwork::listRetryPause = 0.01;
  const std::string before = RandomBytes(20'000), after = RandomBytes(20'000);
  struct Case {
    const char* header;
    bool honoursIfRange;
  };
  int index = 0;
  for (const Case& each : {Case{"ETag", true}, {"Last-Modified", true}, {"ETag", false}}) {
    const std::string path = fmt::format("/changing/{}", index++);
    // The file changes once the rest of it is asked for.
    std::atomic<bool> isChanged = false;
    server.Handle(path, [&, each](const kit::ServedRequest& request) {
      if (request.Header("Range")) isChanged = true;
      const std::string& body = isChanged ? after : before;
      const std::string version = isChanged ? "\"2\"" : "\"1\"";
      HttpHeaders headers{{each.header, version}};
      const std::optional<std::string> range = request.Header("Range");
      const std::optional<std::string> ifRange = request.Header("If-Range");
      if (!range || (each.honoursIfRange && ifRange && *ifRange != version)) {
        return kit::HttpReply{200, body, headers};
      }
      const size_t from = std::stoul(range->substr(6));
      headers.emplace_back("Content-Range",
                           fmt::format("bytes {}-{}/{}", from, body.size() - 1, body.size()));
      return kit::HttpReply{206, body.substr(from), headers};
    });
    server.Inject(path, {.resetAfter = 3000});
    server.Inject(path, {.ignoreRanges = true}, kit::HttpTestServer::kAlways);
    const std::string file = dataFolder.Path(fmt::format("list{}", index));
    TovinNetwork::Instance()->DoDownload(server.Url(path), file, {}, onSuc, onError);
    EXPECT_EQ(Outcome(), "ok " + file) << each.header;
    EXPECT_TRUE(files::ReadBytes(file) == after) << each.header << each.honoursIfRange;
    const std::vector<kit::ServedRequest> asked = server.Requests(path);
    const auto resumed = std::ranges::find_if(asked, [](const kit::ServedRequest& request) {
      return request.Header("Range").has_value();
    });
    ASSERT_NE(resumed, asked.end());
    EXPECT_EQ(resumed->Header("If-Range"), "\"1\"") << each.header;
    // Only the range of another version is asked for whole again.
    const bool isAskedWhole = std::any_of(resumed, asked.end(), [](const auto& request) {
      return !request.Header("Range").has_value();
    });
    EXPECT_EQ(isAskedWhole, !each.honoursIfRange) << each.header;
    EXPECT_EQ(files::List(dataFolder.Path(), files::Depth::TopOnly, ".list*").size(), 0u);
  }
}

// A resume that its disk has no room for ends in its error callback, and the next download works.
TEST_F(SdkClient, ARefusedResumeAnswersAndLeavesTheClientFree) {
  server.Serve("/f", "bytes");
  const Weak<TovinNetwork> network = TovinNetwork::Instance();
  const std::vector<DownloadBean> huge{
      {.url = server.Url("/f"), .localPath = dataFolder.Path("f"), .size = int64_t{1} << 60}};
  const double start = MonotonicSeconds();
  ASSERT_TRUE(
      network->DownloadNew(std::make_shared<DownloadTask>("", huge, onSuc, nullptr, onError)));
  EXPECT_THAT(Outcome(), testing::AllOf(StartsWith("error "), HasSubstr("free")));
  std::cout << "a refused resume answered in " << MonotonicSeconds() - start << " s\n";
  // So does a chunk of a file that the server announces far past the free space.
  server.Reply("/huge", {.headers = {{"Content-Length", std::to_string(int64_t{1} << 60)}}});
  network->DownloadBreakpoint(server.Url("/huge"), dataFolder.Path("h"), {}, onSuc, onError, {});
  EXPECT_THAT(Outcome(), testing::AllOf(StartsWith("error "), HasSubstr("free")));
  TakeErrors();
  const std::vector<DownloadBean> small{
      {.url = server.Url("/f"), .localPath = dataFolder.Path("g")}};
  ASSERT_TRUE(
      network->DownloadNew(std::make_shared<DownloadTask>("", small, onSuc, nullptr, onError)));
  EXPECT_THAT(Outcome(), StartsWith("ok "));
  EXPECT_EQ(files::ReadBytes(dataFolder.Path("g")), "bytes");
}

// A body of no announced length stops where it would pass its disk's free space, in a listed
// file of no size and in a resumed chunk alike.
TEST_F(SdkClient, AnUnannouncedBodyPastTheFreeSpaceFails) {
  server.Serve("/big", std::string(3 << 20, 'b'));
  server.Inject("/big", {.omitLength = true}, kit::HttpTestServer::kAlways);
  const kit::SmallDisk disk(dataFolder.Path("disk"), 1 << 20);
  const Weak<TovinNetwork> network = TovinNetwork::Instance();
  const std::vector<DownloadBean> listed{
      {.url = server.Url("/big"), .localPath = dataFolder.Path("disk/f")}};
  ASSERT_TRUE(
      network->DownloadNew(std::make_shared<DownloadTask>("", listed, onSuc, nullptr, onError)));
  EXPECT_THAT(Outcome(), StartsWith("error "));
  network->DownloadBreakpoint(server.Url("/big"), dataFolder.Path("disk/h"), {}, onSuc, onError,
                              {});
  EXPECT_THAT(Outcome(), StartsWith("error "));
  EXPECT_GE(disk.Free(), 0);  // nothing passed the free space
  EXPECT_THAT(TakeErrors(), testing::Each(HasSubstr("bytes more, and its disk has")));
}

// A file to upload may be large: its deadline follows from its size, not from a call's.
TEST_F(SdkClient, AnUploadsDeadlineFollowsFromItsSize) {
  const kit::Gate answer = server.NewGate();
  server.Serve("/up", "stored");
  server.Inject("/up", {.stall = answer}, kit::HttpTestServer::kAlways);
  WebRequest::defaultBounds.Set({.response = 5, .stall = 5, .floor = 1000, .span = 0.2});
  TovinNetwork::deadline = 0.3;
  TovinNetwork::Instance()->UploadFile(
      server.Url("/up"), dataFolder.Write("upload", std::string(2000, 'x')), onSuc, onError);
  const double start = MonotonicSeconds();
  ASSERT_TRUE(StepUntil([&] { return MonotonicSeconds() - start > 0.6; }));
  answer.Open();
  EXPECT_EQ(Outcome(), "ok stored");
}

TEST_F(SdkClient, InterceptorsGoByTheIncomingCodeAndTheLastDecides) {
  using Interception = TovinListenerHandler::Interception;
  TovinListenerHandler& handler = TovinListenerHandler::Instance();
  const Ref<ResultLog> thrower = New<ResultLog>();
  thrower->then = [](int) { Throw(ErrorKind::Application, "broken listener"); };
  handler.SetListener(thrower, true);
  handler.SetListener(results);
  handler.SetInterceptor([](int, auto& data) { return Interception{false, 111, data}; }, {113, 5});
  handler.SetInterceptor([](int code, auto&) { return Interception{false, code}; }, {111});
  handler.SetInterceptor([](int code, auto& data) { return Interception{true, code, data}; },
                         {113});

  for (const int code : {113, 111, 5, 161}) SendResult(code, "LOGIN_SUC");
  TovinSDKBridge::GetInstance();
  StageNode::SendMessageTo("(tovinsdk_callback)", "OnAndroidResult", R"({"code":"7","msg":"m"})");
  EXPECT_THAT(results->all,
              ElementsAre(Pair(111, "Logged in."), Pair(161, "LOGIN_SUC"), Pair(7, "m")));
}

TEST_F(SdkClient, TimersAndExecutorsKeepTheirPace) {
  std::string ran;
  const auto note = [&](char letter) { return [&ran, letter] { ran += letter; }; };
  const Ref<SerialExecute> serial = New<SerialExecute>(3.0f);
  const Ref<Debounce> debounce = New<Debounce>(false);
  for (const char letter : {'a', 'b', 'c'}) serial->Execute(note(letter));
  for (const char letter : {'x', 'y'}) debounce->Execute(note(letter), 0);
  TovinTimmer::Instance()->AddTimmer(
      New<TovinTimmer::TimmerEntity>(note('t'), true, 2, 2, 2, false));
  TovinUtils::StartNetMonitor();
  Application::SetReachability(Reachability::Carrier);
  EXPECT_EQ(ran, "a");
  StepSeconds(5);
  EXPECT_EQ(ran, "aybt");
  StepSeconds(5);
  serial->Execute(note('d'));
  EXPECT_THAT(ran, ::testing::AnyOf("aybtctd", "aybttcd"));
  EXPECT_THAT(results->all, ElementsAre(Pair(5001, R"({"netType":1})")));
}

TEST_F(SdkClient, LanguagesUrlsAndGuards) {
  TovinLocalizationManager::SetLanguage("zh-CN");
  TovinLocalizationManager::SetLanguage("nonsense");
  EXPECT_EQ(TovinLocalizationManager::GetLocalText("EXIT"), "退出");
  TovinLocalizationManager::SetLanguage("ZH-cn");
  EXPECT_EQ(TovinLocalizationManager::GetLocalText("EXIT"), "Exit");
  EXPECT_EQ(TakeErrors().size(), 2u);

  Json data = Json::Parse(R"({"urls":[{"host":"h","a":"/a"},{"b":"/b"}],"n":1})");
  EXPECT_EQ(TovinUtils::ParseUrls(data).Dump(), R"({"a":"h/a","n":1})");
  EXPECT_EQ(TovinUtils::Base64Decode("YQ"), "a");
  EXPECT_FALSE(TovinUtils::IsInvalid("M", 9, "p", 0));
  EXPECT_TRUE(TovinUtils::IsInvalid("M", 9, "p", std::vector<std::string>{"a", ""}));
  EXPECT_THAT(results->all, ElementsAre(Pair(9, "M 传入了无效的 p 值，p=values - a，，    。")));
  ExpectError("M 传入了");
}

}  // namespace
}  // namespace ostrel::sdk_infra
