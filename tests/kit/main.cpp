#include <fnmatch.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "base/workers.h"
#include "kit/temp_folder.h"

// The build compiles this file once for each folder that has types.
#ifdef OSTREL_TESTED_FOLDER
namespace ostrel::OSTREL_TESTED_FOLDER {
void RegisterTypes();
}
#endif

namespace {

int RunHere() {
#ifdef OSTREL_TESTED_FOLDER
  ostrel::OSTREL_TESTED_FOLDER::RegisterTypes();
#endif
  const int status = RUN_ALL_TESTS();
  // As the player does: a worker must end before the libraries that it has used clean up.
  ostrel::Workers::Shutdown();
  return status;
}

bool PassesAlone(const std::string& test) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    GTEST_FLAG_SET(filter, test);
    std::exit(RunHere());
  }
  int status = -1;
  waitpid(child, &status, 0);
  if (status != 0) std::printf("FAILED: %s\n", test.c_str());
  return status == 0;
}

/// Whether the name matches one of the patterns, which are separated by ":" and take "*" and "?".
bool MatchesAny(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  while (start <= patterns.size()) {
    const size_t end = std::min(patterns.find(':', start), patterns.size());
    const std::string pattern = patterns.substr(start, end - start);
    // A "[" would still open a set, but no test name holds one.
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE) == 0) return true;
    start = end + 1;
  }
  return false;
}

/// What a filter selects, as the test library reads it: "POSITIVE[-NEGATIVE]", each a list of
/// patterns; without a positive one every test is selected.
bool IsSelected(const std::string& filter, const std::string& test) {
  const size_t dash = filter.find('-');
  const std::string positive = filter.substr(0, dash);
  const std::string negative = dash == filter.npos ? "" : filter.substr(dash + 1);
  return MatchesAny(positive.empty() ? "*" : positive, test) && !MatchesAny(negative, test);
}

}  // namespace

// Tests count on fresh statics, so each that a filter selects gets a process of its own; a filter
// that names one test runs it here, as under a debugger.
int main(int count, char** arguments) {
  ostrel::kit::KeepTemporaryFilesInOneFolder();
  std::signal(SIGPIPE, SIG_IGN);
  testing::InitGoogleMock(&count, arguments);
  const std::string filter = GTEST_FLAG_GET(filter);
  if (GTEST_FLAG_GET(list_tests)) return RunHere();

  std::vector<std::string> selected;
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *all.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const std::string test = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
      if (IsSelected(filter, test)) selected.push_back(test);
    }
  }
  if (selected.empty()) {
    std::printf("FAILED: the filter %s selects no test\n", filter.c_str());
    return 1;
  }
  if (selected.size() == 1 && selected.front() == filter) return RunHere();
  bool passed = true;
  for (const std::string& test : selected) passed &= PassesAlone(test);
  return passed ? 0 : 1;
}
