/*
 * Tests how launch steps and finished downloads become analytics events, from C++ and from Lua.
 * Each test feeds GameStepController, lets it push its queue, and reads back the events that the
 * recorder wrote to its file. The analytics has to be started before anything is sent, which the
 * first test uses by starting it late.
 */
#include "app/game_step_controller.h"

#include <thread>

#include "app/sdk_manager.h"
#include "base/files.h"
#include "engine/device/application.h"
#include "kit/engine_test.h"
#include "packages/download/http_file_downloader.h"
#include "sdk/bridge/sdk_interface.h"
#include "sdk/channels/default_channel.h"
#include "sdk/tools/analytics.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk/tovin_sdk_impl.h"

namespace ostrel::app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class GameStepControllerTest : public kit::EngineTest {
 protected:
  // Installs the default SDK and raises the ready flag by hand, so events can be recorded without
  // a real start of the SDK.
  void StartAnalytics() {
    sdk::TovinSDKImpl::Instance().SetTovinSDK(New<sdk::TovinSDKDefault>());
    sdk::ToolSDK::GetInstance().SetTallyoConfig("app", "server", false);
    sdk::SdkInterface::tallyoIsReady = true;
  }

  /// The properties of the events of that name that have been sent so far.
  static std::vector<Json> Sent(std::string_view name) {
    // Events may still be buffered, so they are flushed before the file is read. The file holds
    // one JSON object per line.
    sdk::ToolSDK::GetInstance().TallyoDataFlush();
    std::vector<Json> sent;
    const std::string file = sdk::AnalyticsRecorder::EventFile();
    // No file means that nothing has been recorded yet, which counts as an empty result and not as
    // a failure.
    if (!files::Exists(file)) return sent;
    for (const std::string& line : SplitLines(files::ReadText(file))) {
      const Json event = Json::Parse(line);
      if (event.At("event").Text() == name) sent.push_back(event.At("properties"));
    }
    return sent;
  }

  // Nothing is downloaded: the handler only gets the result fields that a stopped download would
  // have, with two retries and a quarter of a second of time spent.
  static Ref<packages::DownloadHandler> Download(std::string url, int64_t length, bool isDone) {
    const auto handler = New<packages::HttpFileDownloader>(std::move(url), nullptr);
    handler->TotalLength = length;
    handler->IsNormalDone = isDone;
    handler->LastRetryTimes = 2;
    handler->LastDownloadCostTime = std::chrono::duration<double>(0.25);
    return handler;
  }
};

TEST_F(GameStepControllerTest, NothingIsSentBeforeTheAnalyticsIsReadyAndQueuedDownloadsAreLost) {
  GameStepController::OnDownloadStop(Download("http://a/1", 1, true));
  RunLua(R"(
    local Steps = Host.GameStepController
    Steps.LogEvent(Steps.AppStep, {step = "-1"})
    Steps.PushDownloadInfo())");
  // The download above was pushed while the analytics was not ready. The second push must find
  // nothing left of it, so a late start does not make up for lost events.
  StartAnalytics();
  RunLua("Host.GameStepController.PushDownloadInfo()");
  EXPECT_TRUE(Sent("app_step").empty());
  EXPECT_TRUE(Sent("resource_file_down").empty());
}

TEST_F(GameStepControllerTest, ALaunchStepCarriesTheVersionAndTheSystemAndADownloadNeither) {
  StartAnalytics();
  // One text and one number, because GetAppInfo returns only the text; the number reads as nil
  // there but stays visible in appInfo itself.
  SDKManager::appInfo = Json::Parse(R"({"device_id": "d-7", "device_type": 3})");
  RunLua(R"(
    local Steps = Host.GameStepController
    assertEqual(Steps.GetAppInfo("device_id"), "d-7")
    assertEqual(Steps.GetAppInfo("device_type"), nil)
    assertEqual(Steps.GetAppInfo("none"), nil)
    assertEqual(Steps.appInfo.device_type, 3)
    Steps.appInfo = {device_id = "d-8"}
    assertEqual(Steps.GetAppInfo("device_id"), "d-8")
    Steps.appInfo = nil
    assertEqual(Steps.GetAppInfo("device_id"), nil)
    Steps.appInfo = {device_id = "d-7"}
    Steps.LogEvent(Steps.AppStep, {step = "-2", os_type = "mine"})
    Steps.LogEvent("nothing", nil))");
  // An event without parameters is reported as an error that starts with its name.
  ExpectError("nothing打点没有参数");
  const std::vector<Json> steps = Sent("app_step");
  ASSERT_EQ(steps.size(), 1u);
  const Json& step = steps[0];
  EXPECT_EQ(step.At("step").Text(), "-2");
  // The script passed "mine", so the system's own value must win over the caller's.
  EXPECT_EQ(step.At("os_type").Text(), "Windows");
  EXPECT_EQ(step.At("version_name").Text(), Application::GetVersion());
  EXPECT_EQ(step.At("phone_device").Text(), "d-7");
  // Milliseconds since the epoch in local time. In a zone two hours ahead of UTC the epoch reads
  // 02:00 and the current time is ahead as well, so the offset cancels out. The minute of
  // tolerance covers the time between sending and checking.
  EXPECT_NEAR(static_cast<double>(step.At("record_time").AsInteger()),
              static_cast<double>(DateTime::Now().UnixMillisecondsAsUtc() -
                                  DateTime::LocalAt(0).UnixMillisecondsAsUtc()),
              60'000);

  // More than 32 bits can hold, so a size that is cut short on its way through the queue shows up.
  GameStepController::OnDownloadStop(Download("http://a/b.bin", 5'000'000'000, false));
  RunLua("Host.GameStepController.PushDownloadInfo()");
  const std::vector<Json> downloads = Sent("resource_file_down");
  ASSERT_EQ(downloads.size(), 1u);
  const Json& download = downloads[0];
  // The 0.25 seconds of the handler, in milliseconds.
  EXPECT_EQ(download.At("use_time").AsReal(), 250);
  EXPECT_EQ(download.At("file_size").AsInteger(), 5'000'000'000);
  EXPECT_EQ(download.At("down_type").AsInteger(), 1);
  EXPECT_EQ(download.At("file_name").Text(), "http://a/b.bin");
  EXPECT_EQ(download.At("down_result").AsInteger(), 0);
  EXPECT_EQ(download.At("retry_num").AsInteger(), 2);
  EXPECT_FALSE(download.Has("os_type") || download.Has("version_name"));
}

TEST_F(GameStepControllerTest, DownloadsThatStopOnTwoThreadsAreAllQueuedInTheirOrder) {
  StartAnalytics();
  constexpr int kEach = 200;
  const auto stop = [](char thread) {
    for (int index = 0; index < kEach; ++index) {
      GameStepController::OnDownloadStop(
          Download(fmt::format("http://a/{}{}", thread, index), index, true));
    }
  };
  std::thread first(stop, 'a');
  std::thread second(stop, 'b');
  // The main thread sends and recycles maps meanwhile.
  for (int round = 0; round < 20; ++round) GameStepController::PushDownloadInfo();
  first.join();
  second.join();
  // Sends what was queued after the last of the 20 rounds; both threads have ended, so nothing can
  // be added any more.
  GameStepController::PushDownloadInfo();

  // The next number expected from each thread, starting at 0. The threads may interleave in any
  // way, but each one's downloads must keep their order.
  std::map<char, int> next;
  const std::vector<Json> downloads = Sent("resource_file_down");
  ASSERT_EQ(downloads.size(), 2u * kEach);
  for (const Json& download : downloads) {
    const std::string name = download.At("file_name").Text();
    const char thread = name.at(9);
    EXPECT_EQ(name.substr(10), std::to_string(next[thread]++));
    EXPECT_TRUE(download.Has("use_time") && download.Has("retry_num") &&
                download.Has("record_time"))
        << download.Dump();
  }
}

TEST_F(GameStepControllerTest, ScriptsMoveTheEpochAndReadAndReplaceTheQueuedDownloads) {
  StartAnalytics();
  for (const char* url : {"http://a/1", "http://a/2"}) {
    GameStepController::OnDownloadStop(Download(url, 1, true));
  }
  // Handed to Lua as text, since the local time of the epoch depends on the machine's time zone.
  Lua()->Globals()->Set("epoch", DateTime::LocalAt(0).Format("yyyy-MM-dd HH:mm:ss"));
  RunLua(R"(
    local Steps = Host.GameStepController
    assertEqual(Steps.LOCAL_INITTIME_1970, epoch)
    for _, bad in ipairs{"2020-1-01 00:00:00", "2020-02-30 00:00:00", "2020-01-01 00:00:00 ",
                         "2020-01-01T00:00:00", "+020-01-01 00:00:00", ""} do
      assertError(function() Steps.LOCAL_INITTIME_1970 = bad end, "LOCAL_INITTIME_1970")
    end
    assertEqual(Steps.LOCAL_INITTIME_1970, epoch)
    Steps.LOCAL_INITTIME_1970 = "2020-01-01 00:00:00"
    assertEqual(Steps.LOCAL_INITTIME_1970, "2020-01-01 00:00:00")

    local queued = Steps.pushList
    assertEqual(#queued, 2)
    assertEqual(queued[1].file_name, "http://a/1")
    assertEqual(queued[2].down_result, 1)
    Steps.pushList = {queued[2], {file_name = "mine", down_type = 7}}
    assertEqual(#Steps.pushList, 2)
    Steps.PushDownloadInfo()
    assertEqual(#Steps.pushList, 0)
  )");
  const std::vector<Json> sent = Sent("resource_file_down");
  // The first download is gone because the script replaced the queue with the second one and an
  // entry of its own.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].At("file_name").Text(), "http://a/2");
  EXPECT_EQ(sent[1].At("file_name").Text(), "mine");
  EXPECT_EQ(sent[1].At("down_type").AsInteger(), 7);
  // The script's entry had no record_time, so it was added on the way out, counted from the epoch
  // that the script had set.
  EXPECT_NEAR(static_cast<double>(sent[1].At("record_time").AsInteger()),
              static_cast<double>(DateTime::Now().UnixMillisecondsAsUtc() -
                                  DateTime(2020, 1, 1).UnixMillisecondsAsUtc()),
              60'000);
}

}  // namespace
}  // namespace ostrel::app
