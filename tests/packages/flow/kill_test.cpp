/*
 * Kills a downloading process with SIGKILL and checks that the next launch resumes from the bytes
 * left on disk. The test program runs itself again, filtered to this one test, and the two
 * environment variables tell the copy that it is the child and hand it the cache and the server.
 * The parent then plays the next launch on the same cache.
 */
#include <csignal>
#include <cstdlib>
#include <thread>

#include "base/files.h"
#include "flow_fixture.h"
#include "kit/child_process.h"

namespace ostrel::packages {
namespace {

constexpr char kCacheVariable[] = "OSTREL_FLOW_KILLED_CACHE";
constexpr char kServerVariable[] = "OSTREL_FLOW_KILLED_SERVER";
constexpr size_t kSize = 3 << 20;

std::string Content() {
  std::string bytes(kSize, '\0');
  // The byte depends on its index (0, 1, 2 at the start, 131 at i = 128), so a tail joined one
  // byte off would not match.
  for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>((i * 131) >> 7);
  return bytes;
}

TEST_F(FlowTest, ADownloadKilledMidwayResumesAtTheNextLaunchAndFlagsOnlyTrueBytes) {
  const auto package = AddPackage("big.ab", Content());
  // Started again by itself, it downloads into the given cache until it is killed.
  if (const char* cache = std::getenv(kCacheVariable)) {
    manager->CacheDir = cache;
    manager->SetRemoteURLRoot(std::getenv(kServerVariable));
    Initialize();
    Proxy(package)->Start();
    // The condition never holds, so the child only steps frames until it is killed.
    EXPECT_TRUE(StepUntil([] { return false; }, 60));
    return;
  }
  const auto gate = server.NewGate();
  // The server sends 1 MiB of the 3 and then stalls, so the child cannot finish.
  server.Inject("/cdn/big.ab", {.stall = gate, .stallAfter = kSize / 3});
  const std::string cache = CachePath("");
  std::optional<kit::ChildProcess> child;
  child.emplace(
      std::vector<std::string>{kit::ThisProgram(),
                               "--gtest_filter=FlowTest."
                               "ADownloadKilledMidwayResumesAtTheNextLaunchAndFlagsOnlyTrueBytes"},
      std::vector<std::string>{std::string(kCacheVariable) + "=" + cache,
                               std::string(kServerVariable) + "=" + server.Url("/cdn/")});
  ASSERT_TRUE(gate.AwaitArrivals());
  const std::string partial = cache + "/big.ab.cache";
  // An arrival at the gate does not mean that the child has written anything yet, so this polls
  // for up to 500 × 10 ms = 5 s.
  for (int i = 0; i < 500 && !(files::Exists(partial) && files::Size(partial) > 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  child->Signal(SIGKILL);
  EXPECT_EQ(child->Wait(), 128 + SIGKILL);
  child.reset();
  gate.Open();
  const int64_t kept = files::Size(partial);
  ASSERT_GT(kept, 0);

  // The next launch: nothing is flagged, and the download goes on from what was kept.
  Initialize();
  EXPECT_TRUE(manager->DownloadedIds().empty());
  auto proxy = Proxy(package);
  auto receiver = New<RecordingReceiver>();
  proxy->AddReceiver(receiver);
  proxy->Start();
  ASSERT_TRUE(StepUntil([&] { return receiver->Has("stop"); }));
  EXPECT_TRUE(receiver->Has("success"));
  const auto requests = server.Requests("/cdn/big.ab");
  ASSERT_EQ(requests.size(), 2u);
  // If 1048576 bytes were kept, the header reads "bytes=1048576-": everything from the first
  // missing byte.
  EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(files::ReadBytes(CachePath("big.ab")), Content());
  EXPECT_THAT(manager->DownloadedIds(), ::testing::ElementsAre(package->GetId()));
}

}  // namespace
}  // namespace ostrel::packages
