#include <fmt/format.h>

#include "kit/engine_test.h"
#include "kit/figure.h"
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

}  // namespace
}  // namespace ostrel::packages
