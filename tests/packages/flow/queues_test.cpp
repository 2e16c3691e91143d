/*
 * Runs downloads through the load, normal and silent queues and checks queue states, parallel
 * limits and what receivers hear. Starting a proxy puts its package into the proxy's queue;
 * proxies for the same package share one handler, which sits in the queue of the most urgent of
 * them. While a more urgent queue downloads, the lower ones are paused, and they go on when it
 * turns idle. Gates hold responses back so that these states can be read in the middle of a
 * transfer.
 */
#include "flow_fixture.h"
#include "packages/download/download_manager.h"
#include "packages/queues/download_policy.h"
#include "packages/queues/download_queue.h"
#include "packages/queues/download_queue_manager.h"

namespace ostrel::packages {
namespace {

using State = DownloadQueue::QueueState;

TEST_F(FlowTest, ALoadDownloadPausesTheLowerQueuesUntilItEnds) {
  const auto quiet = AddPackage("quiet.ab", Bytes(3000));
  const auto urgent = AddPackage("urgent.ab", Bytes(2000));
  const auto quietGate = server.NewGate();
  const auto urgentGate = server.NewGate();
  server.Inject("/cdn/quiet.ab", {.stall = quietGate});
  server.Inject("/cdn/urgent.ab", {.stall = urgentGate});
  Initialize();

  auto background = Proxy(quiet, SilentQueue());
  auto receiver = New<RecordingReceiver>();
  background->AddReceiver(receiver);
  background->Start();
  EXPECT_EQ(SilentQueue()->GetState(), State::Downloading);
  // The silent transfer has to be under way before the load starts, or there would be nothing
  // running to pause.
  ASSERT_TRUE(quietGate.AwaitArrivals());

  auto load = Proxy(urgent, LoadQueue());
  auto loaded = New<RecordingReceiver>();
  load->AddReceiver(loaded);
  load->Start();
  EXPECT_EQ(LoadQueue()->GetState(), State::Downloading);
  EXPECT_EQ(NormalQueue()->GetState(), State::Paused);
  EXPECT_EQ(SilentQueue()->GetState(), State::Paused);
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("pause"); }));

  urgentGate.Open();
  ASSERT_TRUE(StepUntil([&] { return loaded->Has("stop"); }));
  ASSERT_TRUE(StepUntil([&] { return LoadQueue()->GetState() == State::Idle; }));
  // Once released, each queue takes the state its contents call for: the normal one holds nothing
  // and turns idle, the silent one still has quiet.ab and downloads again.
  EXPECT_EQ(NormalQueue()->GetState(), State::Idle);
  EXPECT_EQ(SilentQueue()->GetState(), State::Downloading);

  quietGate.Open();
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("success"); }));
  EXPECT_TRUE(receiver->Has("resume"));
  ASSERT_TRUE(StepUntil([&] { return !manager->GetQueueManager()->HasFileDownloading(); }));
}

TEST_F(FlowTest, AQueueLeftEmptyGoesIdleAndReleasesTheLowerOnes) {
  const auto normal = AddPackage("normal.ab", Bytes(1000));
  const auto quiet = AddPackage("quiet.ab", Bytes(1000));
  const auto gate = server.NewGate();
  server.Inject("/cdn/normal.ab", {.stall = gate}, 10);
  Initialize();

  auto first = Proxy(normal);
  first->Start();
  auto background = Proxy(quiet, SilentQueue());
  auto receiver = New<RecordingReceiver>();
  background->AddReceiver(receiver);
  background->Start();
  EXPECT_EQ(NormalQueue()->GetState(), State::Downloading);
  EXPECT_EQ(SilentQueue()->GetState(), State::Paused);

  // Its last requester leaves: nothing runs in the normal queue, so the silent one may go on.
  first->Stop();
  // No frame is stepped after Stop, so the queue has to turn idle inside that call.
  EXPECT_EQ(NormalQueue()->GetState(), State::Idle);
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("success"); }));
  gate.Open();
}

TEST_F(FlowTest, AMoveToAnotherQueueFollowsTheMostUrgentRequester) {
  const auto package = AddPackage("a.ab", Bytes(1000));
  const auto gate = server.NewGate();
  server.Inject("/cdn/a.ab", {.stall = gate}, 10);
  Initialize();
  auto quiet = Proxy(package, SilentQueue());
  auto urgent = Proxy(package, LoadQueue());
  auto receiver = New<RecordingReceiver>();
  quiet->AddReceiver(receiver);
  quiet->Start();
  urgent->Start();
  const auto handler = manager->GetQueueManager()->FindDownloadHandler(*package);
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->currentDownloadQueue.Get(), LoadQueue().Get());

  urgent->Stop();
  // The same handler moves down to the silent queue as soon as the urgent proxy stops. It arrives
  // paused, and the frames stepped below let it run again.
  EXPECT_EQ(handler->currentDownloadQueue.Get(), SilentQueue().Get());
  EXPECT_TRUE(handler->IsPuased);
  EXPECT_EQ(LoadQueue()->GetState(), State::Idle);
  gate.Open();
  ASSERT_TRUE(StepUntil([&] { return quiet->GetProgress() == 1.0f; }));
  ASSERT_TRUE(StepUntil([] { return DownloadManager::DownloadingCount() == 0; }));
  // Started again in its new queue, the package download still hears its transfer once.
  EXPECT_EQ(receiver->bytes, 1000u);
}

TEST_F(FlowTest, AQueueRunsAtMostItsParallelCount) {
  std::vector<Ref<PackageInfo>> packages;
  const auto gate = server.NewGate();
  for (int i = 0; i < 5; ++i) {
    packages.push_back(AddPackage("p" + std::to_string(i) + ".ab", Bytes(100)));
    server.Inject("/cdn/p" + std::to_string(i) + ".ab", {.stall = gate});
  }
  Initialize();
  std::vector<Ref<PackageDownloadHandlerProxy>> proxies;
  for (const auto& package : packages) {
    proxies.push_back(Proxy(package));
    proxies.back()->Start();
  }
  // Read before any frame: Start itself fills the three places, and the other two packages wait.
  EXPECT_EQ(NormalQueue()->RunningCount(), 3u);
  EXPECT_EQ(NormalQueue()->WaitingCount(), 2u);
  ASSERT_TRUE(gate.AwaitArrivals(3));
  Step(5);
  // Five more frames with the gate shut must not let a fourth request through.
  EXPECT_EQ(gate.Arrivals(), 3);
  gate.Open();
  ASSERT_TRUE(StepUntil([&] {
    return std::ranges::all_of(proxies,
                               [](const auto& proxy) { return proxy->GetProgress() == 1.0f; });
  }));
  // Every transfer has left the scheduler.
  ASSERT_TRUE(StepUntil([] { return DownloadManager::DownloadingCount() == 0; }));
  EXPECT_EQ(DownloadManager::PausedCount(), 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  // The two that waited start once the first ones are done, in either order.
  EXPECT_THAT((std::vector{requests[3].path, requests[4].path}),
              ::testing::UnorderedElementsAre("/cdn/p3.ab", "/cdn/p4.ab"));
}

TEST_F(FlowTest, TheDebugTextListsTheQueues) {
  AddPackage("a.ab", Bytes(10));
  Initialize();
  const auto text = manager->GetDebugInfo();
  // Fixes the opening of the text and the start of one idle queue's entry, and leaves the value
  // after its "speed:" open.
  EXPECT_THAT(text, ::testing::StartsWith("\nQueueManager:speed:2147483647,QueueCount:3"));
  EXPECT_THAT(text, ::testing::HasSubstr("DownloadQueue:state:Idle,parallel:10,speed:"));
}

}  // namespace
}  // namespace ostrel::packages
