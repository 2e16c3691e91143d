#include <fnmatch.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

}  // namespace

// Tests count on fresh statics, so each that a pattern selects gets a process of its own.
int main(int count, char** arguments) {
  ostrel::kit::KeepTemporaryFilesInOneFolder();
  std::signal(SIGPIPE, SIG_IGN);
  testing::InitGoogleMock(&count, arguments);
  const std::string filter = GTEST_FLAG_GET(filter);
  if (GTEST_FLAG_GET(list_tests) || filter.find('*') == filter.npos) return RunHere();

  bool passed = true;
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *all.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const std::string test = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
      if (fnmatch(filter.c_str(), test.c_str(), 0) == 0) passed &= PassesAlone(test);
    }
  }
  return passed ? 0 : 1;
}
