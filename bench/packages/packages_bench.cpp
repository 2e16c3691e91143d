#include <fmt/format.h>

#include "kit/figure.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/types.h"

namespace ostrel::packages {
namespace {

using bench::Compare;
using bench::DoNotOptimize;

/// A catalogue like a game's: mostly single bundles, every tenth package a pack of four, and
/// every package in one of a hundred groups.
std::string CatalogueOf(int packages) {
  auto config = New<RemoteResConfig>();
  std::vector<Ref<PackageGroupInfo>> groups;
  for (int i = 0; i < 100; ++i) groups.push_back(config->AddGroup(fmt::format("group{}", i)));
  for (int i = 0; i < packages; ++i) {
    Ref<PackageInfo> package;
    if (i % 10 == 0) {
      auto multi = New<MultiABPackageInfo>();
      multi->SetAbList({fmt::format("packed/{}/a.ab", i), fmt::format("packed/{}/b.ab", i),
                        fmt::format("packed/{}/c.ab", i), fmt::format("packed/{}/d.ab", i)});
      package = multi;
      package->Path = fmt::format("packs/p{:05}.bytes", i);
    } else {
      package = New<SingleABPackageInfo>();
      package->Path = fmt::format("assets/ui/panel_{:05}.ab", i);
    }
    package->Crc = static_cast<uint32_t>(i) * 2654435761u;
    package->Size = i * 37;
    package->Priority = i % 7;
    config->AddRemotePackage(package);
    groups[i % groups.size()]->AbList.push_back(package);
  }
  return config->ToBytes();
}

TEST(CatalogBench, Read) {
  RegisterTypes();
  const std::string big = CatalogueOf(65535), small = CatalogueOf(6553);
  Compare(
      "reading a catalogue of 65,535 packages / of 6,553", 15,
      [&] { DoNotOptimize(RemoteResConfig::From(big)); },
      [&] { DoNotOptimize(RemoteResConfig::From(small)); });
}

}  // namespace
}  // namespace ostrel::packages
