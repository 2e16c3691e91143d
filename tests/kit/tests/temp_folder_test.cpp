#include "kit/temp_folder.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "kit/child_process.h"

namespace ostrel::kit {
namespace {

constexpr char kEndingVariable[] = "OSTREL_KIT_ENDING";
constexpr char kItself[] = "--gtest_filter=TemporaryFiles.NothingIsLeftHoweverAProgramEnds";

/// Makes a folder and a file in it, says where, and ends as it is told, mostly without unwinding.
[[noreturn]] void EndAs(std::string_view ending) {
  TempFolder folder;
  folder.Write("kept/file", "bytes");
  if (ending == "killed child") {
    ChildProcess child({ThisProgram(), kItself}, {std::string(kEndingVariable) + "=wait"});
    if (!child.WaitForText("made ")) std::abort();
    child.Signal(SIGKILL);
    std::exit(child.Wait() == 128 + SIGKILL ? 0 : 1);
  }
  std::printf("made %s\n", folder.Path().c_str());
  std::fflush(stdout);
  if (ending == "exit") std::_Exit(3);
  if (ending == "abort") std::abort();
  std::this_thread::sleep_for(std::chrono::seconds(120));
  std::_Exit(1);
}

TEST(TemporaryFiles, NothingIsLeftHoweverAProgramEnds) {
  if (const char* ending = std::getenv(kEndingVariable)) EndAs(ending);
  const struct {
    const char* ending;
    int status;
  } cases[] = {{"exit", 3}, {"abort", 128 + SIGABRT}, {"killed child", 0}};
  for (const auto& c : cases) {
    // An empty shared folder makes the program keep its own, here.
    TempFolder place;
    ChildProcess program({ThisProgram(), kItself}, {std::string(kEndingVariable) + "=" + c.ending,
                                                    "OSTREL_TEST_TEMP=", "TMPDIR=" + place.Path()});
    EXPECT_EQ(program.Wait(), c.status) << c.ending << "\n" << program.Errors();
    if (c.status != 0) EXPECT_THAT(program.Output(), testing::HasSubstr("made " + place.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(place.Path())) << c.ending;
  }
}

}  // namespace
}  // namespace ostrel::kit
