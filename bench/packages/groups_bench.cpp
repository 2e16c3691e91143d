#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "kit/engine_test.h"
#include "kit/figure.h"
#include "kit/http_test_server.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/groups/package_group.h"
#include "packages/manager/package_manager.h"

namespace ostrel::packages {
namespace {

using bench::Compare;

class GroupBench : public kit::EngineTest {
 protected:
  /// A sorted root group of that many packages, none of them in the cache.
  Ref<PackageGroup> GroupOf(int packages) {
    auto group = New<PackageGroup>(fmt::format("group{}", packages));
    group->SortPriority = true;
    for (int i = 0; i < packages; ++i) {
      auto package = New<SingleABPackageInfo>();
      package->Path = fmt::format("assets/ui/panel_{:05}.ab", i);
      package->Size = 1000 + i;
      package->Priority = (i * 7919) % 101;
      package->SetId(i);
      group->AddDownloadFile(package);
    }
    return group;
  }
};

TEST_F(GroupBench, Start) {
  const Weak<PackageManager> manager = PackageManager::Instance();
  manager->CacheDir = dataFolder.Path("cache");
  manager->LoadDownloadedFlags();
  const auto big = GroupOf(10000), small = GroupOf(1000);
  // A start tests every package against the cache and orders what is left; the stop ends the run
  // before its first download.
  Compare(
      "starting a group of 10,000 packages / of 1,000", 15,
      [&] {
        big->Start();
        big->Stop();
      },
      [&] {
        small->Start();
        small->Stop();
      });
}

/// Groups whose every package has failed once, against a server that has none of them, and so
/// waits out its first pause.
class PausingGroupBench : public GroupBench {
 protected:
  // Short frames, so that every package has failed well before the first pause of a second ends.
  PausingGroupBench() { settings.frameTime = 1e-5; }

  kit::HttpTestServer server;

  void SetUp() override {
    GroupBench::SetUp();
    const Weak<PackageManager> manager = PackageManager::Instance();
    manager->CacheDir = dataFolder.Path("cache");
    manager->SetRemoteURLRoot(server.Url("/cdn/"));
    manager->RetryTimes = 0;
    manager->InitFromConfig(New<RemoteResConfig>(), nullptr);
  }

  void TearDown() override {
    PackageManager::Instance()->StopAll();
    server.Stop();
    GroupBench::TearDown();
  }

  Ref<PackageGroup> PausingGroupOf(int packages) {
    const Ref<PackageGroup> group = GroupOf(packages);
    group->ConcurrentCount = packages;
    int failures = 0;
    group->OnError = [&failures](int32_t, const std::string&, const std::string&,
                                 const std::string&) { ++failures; };
    group->Start();
    for (int frame = 0; frame < 200'000 && failures < packages; ++frame) {
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    EXPECT_EQ(failures, packages);
    group->OnError = nullptr;
    return group;
  }
};

TEST_F(PausingGroupBench, Tick) {
  const Ref<PackageGroup> big = PausingGroupOf(1000), small = PausingGroupOf(10);
  // The ticks come without frames, so the pauses last throughout.
  Compare(
      "a tick of a group whose 1,000 packages all pause / whose 10 do", 2, [&] { big->Tick(); },
      [&] { small->Tick(); });
  bench::Report("allocations in such a tick",
                static_cast<double>(bench::CountAllocations([&] { big->Tick(); })), 0);
  EXPECT_EQ(server.Requests().size(), 1010u);
}

}  // namespace
}  // namespace ostrel::packages
