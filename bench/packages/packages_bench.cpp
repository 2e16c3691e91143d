/*
 * Measures the package download code: reading a catalogue, fetching a 256 MiB file against curl,
 * holding a speed limit, and ticking a tree of limiters. Catalogues are built in memory, while the
 * download tests write random files to a temporary folder, let a local nginx serve them and step
 * the engine until the started transfer is done. Results go to Compare as a ratio or to Report as
 * a figure, with a bound beside them.
 */
#include <fmt/format.h>
#include <zlib.h>

#include <fstream>
#include <random>

#include "base/clock.h"
#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/figure.h"
#include "packages/catalog/remote_res_config.h"
#include "packages/download/download_manager.h"
#include "packages/download/http_file_downloader.h"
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
  // Since 100 is a multiple of 10, groups 0, 10, 20 and so on hold only packs, and the others only
  // single bundles. The checksum wraps at 32 bits, so i = 2 gives 1013904226, and its odd factor
  // keeps the values distinct.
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
  // Ten times the packages at a cost in proportion gives a ratio near 10, within the 15; quadratic
  // growth would give about 100.
  Compare(
      "reading a catalogue of 65,535 packages / of 6,553", 15,
      [&] { DoNotOptimize(RemoteResConfig::From(big)); },
      [&] { DoNotOptimize(RemoteResConfig::From(small)); });
}

/// Kibibytes of this process's memory now, and at its peak.
int64_t MemoryKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The field comes with its colon, so the cut skips that and the tab behind it, and stoll stops
    // at the unit: a VmRSS line that ends in "5120 kB" gives 5120.
    if (line.starts_with(field)) return std::stoll(line.substr(field.size() + 1));
  }
  // A field that no line starts with counts as 0.
  return 0;
}

/// Written block by block, so that making it costs no memory.
void WriteRandomFile(const std::string& path, size_t mebibytes) {
  // The fixed seed gives the same bytes in every run. The block length is a multiple of 8, so the
  // last word, copied to 1048568, ends exactly where the block does.
  std::mt19937_64 random(7);
  std::string block(1048576, '\0');
  File file(path, File::Mode::Create);
  for (size_t i = 0; i < mebibytes; ++i) {
    for (size_t at = 0; at < block.size(); at += 8) {
      const uint64_t word = random();
      std::memcpy(&block[at], &word, 8);
    }
    file.Write(block);
  }
}

uint32_t CrcOf(const std::string& path) {
  File file(path, File::Mode::Read);
  std::string block(1048576, '\0');
  uLong crc = crc32(0, nullptr, 0);
  // The running value is fed back in, so the blocks together give the CRC of the whole file. Just
  // count bytes enter it, as a short last read leaves older bytes in the block.
  while (const size_t count = file.Read(block)) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(count));
  }
  return static_cast<uint32_t>(crc);
}

class Delivery : public kit::EngineTest {
 protected:
  Ref<HttpFileDownloader> Fetch(const std::string& url, const std::string& target) {
    auto handler = New<HttpFileDownloader>(url, New<DiskFileSaver>(target));
    handler->SetInterruptRecovery(true);
    handler->AsyncDownloadTimeout = 600;
    handler->Start();
    return handler;
  }

  kit::TempFolder cdn;
  kit::TempFolder copies;
};

TEST_F(Delivery, APackageFromNginxKeepsUpWithCurl) {
  constexpr size_t kMebibytes = 256;
  WriteRandomFile(cdn.Path("big.bytes"), kMebibytes);
  const kit::NginxServer nginx(cdn.Path());
  const uint32_t expected = CrcOf(cdn.Path("big.bytes"));
  // Idle is a running game that has downloaded before: its driver, pools and connections exist.
  cdn.Write("small.bytes", "small");
  auto warmUp = Fetch(nginx.Url("/small.bytes"), copies.Path("small.bytes"));
  ASSERT_TRUE(StepUntil([&] { return warmUp->IsDone.load(); }));

  const int64_t idle = MemoryKiB("VmRSS:");
  const auto ours = [&] {
    auto handler = Fetch(nginx.Url("/big.bytes"), copies.Path("ours/big.bytes"));
    ASSERT_TRUE(StepUntil([&] { return handler->IsDone.load(); }, 300));
    ASSERT_TRUE(handler->IsSuccessed) << handler->ErrorMessage;
    ASSERT_EQ(CrcOf(copies.Path("ours/big.bytes")), expected);
    files::Delete(copies.Path("ours/big.bytes"));
  };
  ours();
  // VmHWM is the high-water mark of the whole process and does not fall when memory is freed, so
  // it is read after a single download, before the repeated ones below.
  const int64_t peak = MemoryKiB("VmHWM:");
  bench::Report("the peak memory of a 256 MiB download above idle, in MiB",
                static_cast<double>(peak - idle) / 1024, 16);

  const auto theirs = [&] {
    ASSERT_EQ(
        kit::ChildProcess({"curl", "-s", "-o", copies.Path("curl.bytes"), nginx.Url("/big.bytes")})
            .Wait(),
        0);
    ASSERT_EQ(CrcOf(copies.Path("curl.bytes")), expected);
  };
  // Wall time is needed because curl runs as a child process, whose work this process's own CPU
  // clock would not show.
  bench::Compare("a 256 MiB package from nginx with its CRC, over curl -o and one CRC pass", 1.3,
                 ours, theirs, bench::Clock::Wall);
}

TEST_F(Delivery, ASpeedLimitHoldsOverFiveWindows) {
  constexpr int kSpeed = 4 * 1048576;
  // At 4 MiB a window, 40 MiB last for about ten windows, so the download is still running when
  // the seventh ends.
  WriteRandomFile(cdn.Path("f.bytes"), 40);
  const kit::NginxServer nginx(cdn.Path());
  const auto limiter = New<SpeedLimiter>();
  limiter->SetSpeed(kSpeed);
  auto handler =
      New<HttpFileDownloader>(nginx.Url("/f.bytes"), New<DiskFileSaver>(copies.Path("f.bytes")));
  handler->SetSpeedLimit(limiter);
  handler->AsyncDownloadTimeout = 600;
  handler->Start();

  // This bench ends the windows itself, once a second of real time, so that it knows where they
  // lie; the lengths are read at their ends.
  std::vector<int64_t> atWindowEnds;
  double windowStart = MonotonicSeconds();
  ASSERT_TRUE(StepUntil(
      [&] {
        if (MonotonicSeconds() - windowStart >= 1) {
          windowStart = MonotonicSeconds();
          // The length is read before the tick opens the next window, so bytes granted there
          // cannot count towards this one.
          atWindowEnds.push_back(handler->GetDownloadedLength());
          limiter->Tick(1);
        }
        return atWindowEnds.size() == 7 || handler->IsDone.load();
      },
      60));
  ASSERT_EQ(atWindowEnds.size(), 7u);
  // The first window holds the connection's set-up; five whole ones follow it.
  const double counted = static_cast<double>(atWindowEnds[6] - atWindowEnds[1]);
  // Index 1 is the end of the second window and index 6 that of the seventh, so five windows lie
  // between. The limit allows 20,971,520 bytes there; 22,020,096 would be off by 0.05, and a
  // shortfall counts alike.
  bench::Report("the bytes of five limited windows over the limit, off by",
                std::abs(counted / (5.0 * kSpeed) - 1), 0.1);
  handler->Stop();
}

// A tree of limiters as a game sets them up: one for all downloads, one per queue, one per group.
TEST(SpeedLimiterBench, Tick) {
  const auto root = New<SpeedLimiter>();
  std::vector<Ref<SpeedLimiter>> tree{root};
  for (int i = 0; i < 3; ++i) {
    const auto queue = New<SpeedLimiter>();
    queue->SetSpeedLimit(root);
    tree.push_back(queue);
    for (int j = 0; j < 3; ++j) {
      const auto group = New<SpeedLimiter>();
      group->SetSpeedLimit(queue);
      tree.push_back(group);
    }
  }
  // Admits the groups, as their first grants would.
  for (size_t i = 4; i < tree.size(); ++i) tree[i]->GetSpeedLimit()->GetQuota(tree[i], 1);
  Compare(
      "a frame's step of a tree of 13 limiters / a read of each one's buffer", 3,
      [&] { root->Tick(0.001f); },
      [&] {
        for (const auto& limiter : tree) DoNotOptimize(limiter->GetBufferLength());
      });
  // The two counts are added, so an allocation in either step lifts the figure above 0.
  bench::Report("allocations in a step, and in one that ends the windows",
                static_cast<double>(bench::CountAllocations([&] { root->Tick(0.001f); }) +
                                    bench::CountAllocations([&] { root->Tick(1); })),
                0);
}

}  // namespace
}  // namespace ostrel::packages
