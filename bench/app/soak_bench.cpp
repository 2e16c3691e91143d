/*
 * Plays the tour for a long soak in a child process and compares its node count and memory at the
 * end with those after the first round. The tour is first built into a temporary folder, then run
 * headless, and FiguresOf reads two labelled lines of the player's output. A build or run that
 * fails ends the test before anything is compared.
 */
#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "base/number.h"
#include "base/pattern.h"
#include "engine/engine.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel {
namespace {

struct Figures {
  double nodes = 0;
  double kilobytes = 0;
  double luaKilobytes = 0;
};

/// The numbers of a line such as "soak: first nodes=15 memory=143492KB lua=268KB".
Figures FiguresOf(const std::string& output, std::string_view label) {
  const Pattern line(fmt::format(R"(soak: {} nodes=(\d+) memory=(\d+)KB lua=(\d+)KB)", label));
  const auto found = line.Find(output);
  EXPECT_TRUE(found) << label << " is missing from:\n" << output;
  // EXPECT_TRUE records the failure but does not return, so a missing line has to leave here,
  // before its groups are read.
  if (!found) return {};
  const auto number = [&](int group) { return Parse<double>(found->groups[group]); };
  return {number(1), number(2), number(3)};
}

// The tour opens and closes its screens, its shop dialog and its language for 100,000 frames.
TEST(SoakBench, TheToursScreensComeAndGoWithoutGrowing) {
  const kit::TempFolder built, data;
  kit::ChildProcess build({"bash", kit::SourcePath("scripts/build_tour.sh"), built.Path(),
                           FindBesideProgram("ostrel-pack")});
  ASSERT_EQ(build.Wait(), 0) << build.Errors();

  // The variable is set only around the player's start, so that nothing this program does later
  // sees it.
  setenv("OSTREL_TOUR_SOAK", "100000", 1);
  kit::ChildProcess player({"ostrel-player", built.Path("game"), "--headless", "--stand-in",
                            "--set", "ResConfigration.loadType=AssetBundle", "--frame-time", "0.02",
                            "--data", data.Path()});
  unsetenv("OSTREL_TOUR_SOAK");
  ASSERT_EQ(player.Wait(900), 0) << player.Errors();

  const Figures first = FiguresOf(player.Output(), "first");
  const Figures end = FiguresOf(player.Output(), "end");
  // Nodes get no slack, while memory may grow by 5%: 143,492 KB after the first round allows about
  // 150,666 KB at the end.
  bench::Report("tour soak: nodes at the end / after the first round", end.nodes / first.nodes, 1);
  bench::Report("tour soak: memory at the end / after the first round",
                end.kilobytes / first.kilobytes, 1.05);
  bench::Report("tour soak: Lua's memory at the end / after the first round",
                end.luaKilobytes / first.luaKilobytes, 1.05);
}

}  // namespace
}  // namespace ostrel
