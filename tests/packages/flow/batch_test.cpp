/*
 * Drives a batch listener with packages from the loopback server and checks its counts, byte
 * totals and order of calls. A gate holds back the larger response until the call log has been
 * cleared, so the log then holds the end of the batch.
 */
#include "flow_fixture.h"
#include "packages/downloads/batch_download_package_listener.h"

namespace ostrel::packages {
namespace {

TEST_F(FlowTest, ABatchSumsItsPackagesAndCompletesOnce) {
  const auto small = AddPackage("small.ab", Bytes(100));
  const auto large = AddPackage("large.ab", Bytes(300));
  const auto gate = server.NewGate();
  server.Inject("/cdn/large.ab", {.stall = gate});
  Initialize();
  auto batch = New<BatchDownloadPackageListener>("batch");
  std::vector<std::string> calls;
  batch->OnProgressChanged_ = [&] { calls.push_back("progress"); };
  batch->OnCompleted = [&] { calls.push_back("completed"); };
  batch->Start();
  EXPECT_EQ(batch->GetProgress(), 0.0f);

  auto first = Proxy(small);
  auto second = Proxy(large);
  batch->Add(first);
  // Adding the same proxy again changes nothing: two items remain, with 100 + 300 = 400 bytes.
  batch->Add(first);
  batch->Add(second);
  EXPECT_EQ(batch->GetTotalCount(), 2);
  EXPECT_EQ(batch->GetTotalDonwloadLength(), 400);
  first->Start();
  ASSERT_TRUE(StepUntil([&] { return batch->GetDownloadedCount() == 1; }));
  // Progress goes by bytes, not by packages: 100 of 400 is 0.25, though one of two packages is
  // done.
  EXPECT_FLOAT_EQ(batch->GetProgress(), 0.25f);

  second->Start();
  calls.clear();
  gate.Open();
  ASSERT_TRUE(StepUntil([&] { return !calls.empty() && calls.back() == "completed"; }));
  EXPECT_EQ(std::ranges::count(calls, "completed"), 1);
  EXPECT_EQ(calls[calls.size() - 2], "progress");
  // Without automatic completion, the next Add starts a new batch.
  EXPECT_EQ(batch->GetTotalCount(), 0);
  EXPECT_EQ(batch->GetTotalDonwloadLength(), 0);
  batch->Stop();
}

TEST_F(FlowTest, BatchTotalsGoPastTwoGibibytes) {
  Initialize();
  auto batch = New<BatchDownloadPackageListener>("big");
  // Each size still fits a signed 32-bit integer, but the sum of 6,000,000,000 does not.
  for (int i = 0; i < 3; ++i) {
    auto package = New<SingleABPackageInfo>();
    package->Path = "big" + std::to_string(i);
    package->Size = 2000000000;
    batch->Add(Proxy(package));
  }
  EXPECT_EQ(batch->GetTotalDonwloadLength(), 6000000000);
  EXPECT_EQ(batch->GetProgress(), 0.0f);
}

}  // namespace
}  // namespace ostrel::packages
