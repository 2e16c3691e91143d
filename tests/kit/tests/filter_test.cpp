// The filter of a test program, as ./dev test and a person at the shell pass it.

#include <gmock/gmock.h>

#include <cstdio>

#include "kit/child_process.h"

namespace ostrel::kit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Probes for the filter below, which only say that they ran.
TEST(KitProbe, First) { std::printf("ran KitProbe.First\n"); }
TEST(KitProbe, Second) { std::printf("ran KitProbe.Second\n"); }
TEST(KitOther, Third) { std::printf("ran KitOther.Third\n"); }

TEST(KitFilter, TakesPatternsJoinedByColonsAndLeavesOutThoseAfterADash) {
  const std::string first = "KitProbe.First", second = "KitProbe.Second", third = "KitOther.Third";
  struct Case {
    std::string filter;
    std::vector<std::string> ran;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"KitProbe.*:KitOther.*", {first, second, third}, {}},
      {"KitProbe.*:KitOther.*-*.Second", {first, third}, {second}},
      {"Kit?robe.F*:KitOther.Third", {first, third}, {second}},
      {"-KitFilter.*:TemporaryFiles.*:KitProbe.*", {third}, {first, second}},
      {"KitProbe.Second", {second}, {first, third}},
  };
  for (const auto& [filter, ran, left] : cases) {
    ChildProcess run({ThisProgram(), "--gtest_filter=" + filter});
    EXPECT_EQ(run.Wait(), 0) << filter << "\n" << run.Output();
    for (const std::string& test : ran) {
      EXPECT_THAT(run.Output(), HasSubstr("ran " + test + "\n")) << filter;
    }
    for (const std::string& test : left) {
      EXPECT_THAT(run.Output(), Not(HasSubstr("ran " + test + "\n"))) << filter;
    }
  }
}

TEST(KitFilter, OneThatSelectsNothingFailsAndSaysSo) {
  for (const std::string filter : {"Nothing*", "KitProbe.Fourth:Nowhere.*", "-*"}) {
    ChildProcess run({ThisProgram(), "--gtest_filter=" + filter});
    EXPECT_EQ(run.Wait(), 1) << filter;
    EXPECT_THAT(run.Output(), HasSubstr("FAILED: the filter " + filter + " selects no test\n"));
  }
}

}  // namespace
}  // namespace ostrel::kit
