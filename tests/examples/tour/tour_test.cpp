#include "base/files.h"
#include "base/text.h"
#include "engine/assets/texture.h"
#include "engine/engine.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

using testing::HasSubstr;

/// The chapters that the tour announces on standard output, in their order.
constexpr std::string_view kChapters[] = {"login",  "servers", "network",  "showcase",
                                          "motion", "shop",    "language", "end"};

/// The console's error lines, less those that a Lua restart writes for each bundle that it unloads.
std::vector<std::string> ErrorLines(std::string_view console) {
  std::vector<std::string> errors;
  for (const std::string& line : Split(console, "\n")) {
    if (Contains(line, "[error]") && !Contains(line, "卸载:")) errors.push_back(line);
  }
  return errors;
}

class TourTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kit::ChildProcess build({"bash", kit::SourcePath("scripts/build_tour.sh"), Built().Path(),
                             FindBesideProgram("ostrel-pack")});
    ASSERT_EQ(build.Wait(), 0) << build.Errors();
  }

  static kit::TempFolder& Built() {
    static kit::TempFolder folder;
    return folder;
  }

  /// Plays the replay of the tour to its end, and gives what it printed.
  std::string Play(const std::string& program = "ostrel-player") { return Play(program, data); }
  static std::string Play(const std::string& program, const kit::TempFolder& data) {
    kit::ChildProcess player({program, Built().Path("game"), "--headless", "--stand-in", "--set",
                              "ResConfigration.loadType=AssetBundle", "--frame-time", "0.02",
                              "--data", data.Path(), "--input",
                              kit::SourcePath("examples/tour/tour.input")});
    EXPECT_EQ(player.Wait(900), 0) << player.Errors();
    EXPECT_THAT(ErrorLines(player.Errors()), testing::IsEmpty()) << player.Errors();
    // What the tour keeps across scenes it places as roots, which is all that can be kept.
    EXPECT_THAT(player.Errors(), testing::Not(HasSubstr("KeepAcrossScenes:")));
    return player.Output();
  }

  static void ExpectEveryChapter(const std::string& output) {
    size_t at = 0;
    for (std::string_view chapter : kChapters) {
      const size_t found = output.find(fmt::format("tour: {}\n", chapter), at);
      ASSERT_NE(found, std::string::npos) << chapter << " is not reached:\n" << output;
      at = found;
    }
  }

  kit::TempFolder data;
};

TEST_F(TourTest, WalksEveryChapterFromAnEmptyDataFolderAndAgainFromTheUsedOne) {
  const std::string first = Play();
  EXPECT_THAT(first, HasSubstr("tour: patched, restarting\n"));
  ExpectEveryChapter(first);
  for (const char* picture : {"01-patch.png", "05-showcase.png", "07-packages.png",
                              "08-shop-dialog.png", "10-debugger.png", "11-end.png"}) {
    EXPECT_TRUE(files::Exists(data.Path(path::Combine("pictures", picture)))) << picture;
  }

  const std::string second = Play();
  EXPECT_THAT(second, HasSubstr("tour: the patch is in use already\n"));
  ExpectEveryChapter(second);
}

#ifdef NATIVE_PLAYER
// A cross build's player, under the emulator, shows what this machine's own build shows. The two
// differ only where the tour shows a port or a time, in a few hundred pixels a screen.
TEST_F(TourTest, ShowsTheScreensThatTheNativePlayerShows) {
  ExpectEveryChapter(Play());
  kit::TempFolder native;
  ExpectEveryChapter(Play(NATIVE_PLAYER, native));
  const std::vector<std::string> pictures = files::List(native.Path("pictures"));
  ASSERT_GE(pictures.size(), 6u);
  for (const std::string& picture : pictures) {
    const std::string name(path::FileName(picture));
    const auto expected = Texture2D::Decode(files::ReadBytes(picture));
    const auto shown = Texture2D::Decode(files::ReadBytes(data.Path("pictures/" + name)));
    ASSERT_EQ(shown->GetWidth(), expected->GetWidth()) << name;
    ASSERT_EQ(shown->GetHeight(), expected->GetHeight()) << name;
    int differing = 0;
    for (size_t i = 0; i < shown->Pixels().size(); ++i) {
      const Color32 a = shown->Pixels()[i], b = expected->Pixels()[i];
      const auto apart = [](uint8_t x, uint8_t y) { return std::abs(x - y) > 24; };
      differing += apart(a.r, b.r) || apart(a.g, b.g) || apart(a.b, b.b) || apart(a.a, b.a);
    }
    EXPECT_LE(differing, shown->GetWidth() * shown->GetHeight() / 400) << name;
  }
}
#endif

}  // namespace
}  // namespace ostrel
