/*
 * Runs ostrel-pack as a child process on assets in a temporary folder, and checks its exit status,
 * its standard error and the files it leaves. The fixture's constructor lays out the assets before
 * each test, and Run turns a list of words into the status and errors of a run. One test checks
 * the warnings of a build that succeeds. The other makes a good build, tries refused commands,
 * some of which read that build, and ends with accepted ones, so the output folder has to stay
 * absent until then.
 */
#include "base/files.h"
#include "engine/assets/texture.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Words = std::vector<std::string>;

/// ostrel-pack as a user runs it, on a small game whose story folder becomes two bundles.
class PackTool : public ::testing::Test {
 protected:
  PackTool() {
    // Tale and Song lie on two levels, so that --pack a.zip=lore also takes lore/deep and leaves
    // nothing for b.zip=lore/deep.
    folder.Write("Source/Lore/Tale.txt", "a tale");
    folder.Write("Source/Lore/Deep/Song.txt", "a song");
    // The built-in sprite needs no packing; a picture that is nowhere does.
    folder.Write("Source/UI/Card.blueprint", R"({"rect": {}, "components": [
      {"type": "Image", "sprite": "UI/Sprites/Box.png"}]})");
    folder.Write("Source/UI/Other.blueprint", R"({"rect": {}, "components": [
      {"type": "Image", "sprite": "UI/Sprites/Nowhere.png"}]})");
  }

  struct Ran {
    int status;
    std::string errors;
  };

  Ran Run(Words command) const {
    command.insert(command.begin(), "ostrel-pack");
    kit::ChildProcess program(std::move(command));
    const int status = program.Wait(60);
    return {status, program.Errors()};
  }

  kit::TempFolder folder;
};

TEST_F(PackTool, WarnsOnlyOfReferencesThatNothingServes) {
  const Ran built = Run({"build", folder.Path("Source"), folder.Path("Built")});
  EXPECT_EQ(built.status, 0) << built.errors;
  // The whole text is compared, so a further warning, such as one for the built-in sprite, would
  // fail here.
  EXPECT_EQ(built.errors,
            "ostrel-pack: warning: ui.stagehost3d refers to UI/Sprites/Nowhere.png, which is not "
            "packed\n");
  EXPECT_THAT(built.errors, Not(HasSubstr("Box.png")));
}

TEST_F(PackTool, RefusesWhatWouldWriteNothingOrWhatNoClientTakesAndNamesEveryFault) {
  // Built has to be complete, since content and patch cases below read it; after a failed build
  // they would be refused for other reasons.
  ASSERT_EQ(Run({"build", folder.Path("Source"), folder.Path("Built")}).status, 0);
  const std::string built = folder.Path("Built");
  const std::string out = folder.Path("Out");
  const std::string game = folder.Path("Game");
  folder.Write("Game/game.json", "{}");
  folder.Write("Game/Resources/UI/Card.txt", "a card");
  // Every faulty asset is named, not only the first.
  folder.Write("Faulty/UI/A.blueprint", R"({"components": [{"type": "Nothing"}]})");
  // A good asset among the faulty ones must not be written either, and is not among the 3 that the
  // message counts.
  folder.Write("Faulty/UI/Good.txt", "good");
  folder.Write("Faulty/UI/B.blueprint", R"({"rect": {}, "components": [
      {"type": "Image", "colour": "red"}]})");
  folder.Write("Faulty/Zone/C.asset", R"({"type": "Nowhere"})");
  struct Case {
    Words command;
    std::string error;
    // 2 stands for a refused command line; the case of faulty assets sets 1, since its arguments
    // are right and its files are not.
    int status = 2;
  };
  const Case cases[] = {
      {{"build", game, out},
       "ostrel-pack: SOURCE " + game +
           " holds game.json, so it is a game folder, not its assets: build its Resources, as in "
           "ostrel-pack build " +
           game + "/Resources " + out},
      {{"build", game + "/Resources", game + "/Resources/Packed"},
       "ostrel-pack: OUTPUT " + game + "/Resources/Packed lies in SOURCE " + game +
           "/Resources, so the next build would pack these bundles again: write them outside it, "
           "such as to " +
           game + "/Packed/StreamingResources"},
      {{"build", folder.Path("Faulty"), out},
       "ostrel-pack: UI/A.blueprint: components[0].type: no class, or more than one, is named "
       "\"Nothing\"\nostrel-pack: UI/B.blueprint: components[0].colour: Stagehost.Image has no "
       "such member\nostrel-pack: Zone/C.asset: type: no class, or more than one, is named "
       "\"Nowhere\"\nostrel-pack: 3 assets cannot be packed, so nothing was written",
       1},
      {{"build", folder.Path("Nowhere"), out},
       "ostrel-pack: SOURCE: Directory does not exist: " + folder.Path("Nowhere") +
           " (see ostrel-pack build --help)"},
      {{"build"}, "ostrel-pack: SOURCE is required (see ostrel-pack build --help)"},
      {{"bulid", "a", "b"},
       "ostrel-pack: there is no command bulid; the commands are build, patch and content"},
      {{"content", built, out, "--version", "1", "--pack", "lore.zip=Lore"},
       "ostrel-pack: --pack lore.zip=Lore: no bundle lies below Lore; bundle names are lower case, "
       "as in lore"},
      {{"content", built, out, "--version", "1", "--group", "extras=NoSuchFolder"},
       "ostrel-pack: --group extras=NoSuchFolder: no bundle lies below NoSuchFolder"},
      {{"content", built, out, "--version", "1", "--pack", "lore.zip"},
       "ostrel-pack: --pack lore.zip: write it as FILE=FOLDER"},
      {{"content", built, out, "--version", "1", "--pack", "a.zip=lore", "--pack",
        "b.zip=lore/deep"},
       "ostrel-pack: --pack b.zip=lore/deep: no bundle lies below lore/deep that an earlier --pack "
       "has not taken"},
      {{"content", built, out, "--version", "../x"}, "ostrel-pack: \"../x\" would leave " + out},
      {{"content", built, out, "--version", "1", "--folder", "../../etc"},
       "ostrel-pack: \"../../etc\" would leave " + out},
      {{"patch", built, built, "seven", out},
       "ostrel-pack: VERSION seven: the hot version is a whole number above 0, such as 7"},
      {{"patch", built, built, "07", out},
       "ostrel-pack: VERSION 07: the hot version is a whole number above 0, such as 7"},
  };
  for (const Case& c : cases) {
    const Ran ran = Run(c.command);
    EXPECT_EQ(ran.status, c.status) << c.error;
    EXPECT_EQ(ran.errors, c.error + "\n");
    // The cases share `out`, so this also shows that none of them left a folder behind for the
    // next one to meet.
    EXPECT_FALSE(files::FolderExists(out)) << c.error;
  }
  // The case that puts its output inside SOURCE names a folder of its own, which the check of
  // `out` does not cover.
  EXPECT_FALSE(files::FolderExists(game + "/Resources/Packed"));
  // A flag that the parser checks says what it wants.
  for (const Words& offset : {Words{"build", folder.Path("Source"), out, "--offset", "abc"},
                              Words{"patch", built, built, "7", out, "--offset", "1048577"}}) {
    // `abc` is no number, and 1048577 is one above the greatest count, 1048576.
    const Ran ran = Run(offset);
    EXPECT_EQ(ran.status, 2);
    EXPECT_THAT(ran.errors, HasSubstr(" is not a count of bytes from 0 to 1048576, such as 0 (see "
                                      "ostrel-pack "));
    EXPECT_FALSE(files::FolderExists(out));
  }

  // Written as they should be, the same arguments work.
  const Ran content = Run({"content", built, out, "--version", "1", "--pack", "lore.zip=lore",
                           "--group", "extras=lore"});
  // The group names the folder that the pack has taken: unlike a second --pack, a --group may
  // share its bundles.
  EXPECT_EQ(content.status, 0) << content.errors;
  EXPECT_TRUE(files::Exists(folder.Path("Out/abs/lore.zip")));
  // The same build is given twice, so a patch between equal builds is accepted as well, and its
  // version 7 becomes part of the path.
  EXPECT_EQ(Run({"patch", built, built, "7", out}).status, 0);
  EXPECT_TRUE(files::Exists(folder.Path("Out/listsetting/7/listsetting")));
}

}  // namespace
}  // namespace ostrel
