/*
 * Builds bundles before and after a one-word edit to a script, makes a patch from the two builds,
 * and reads the patch back from the cdn folder to check that its names, contents and list agree.
 */
#include "pack/patch_build.h"

#include <gmock/gmock.h>

#include "base/crypto.h"
#include "base/files.h"
#include "base/zip.h"
#include "kit/temp_folder.h"
#include "pack/bundle_build.h"

namespace ostrel::pack {
namespace {

using ::testing::HasSubstr;

TEST(PatchBuild, ListsOnlyChangedBundlesUnderNamesThatTheManifestKnows) {
  const kit::TempFolder root;
  root.Write("src/same/a.txt", "a");
  root.Write("src/scripts/b.lua", "return 1");
  BuildBundles({root.Path("src"), root.Path("old")});
  root.Write("src/scripts/b.lua", "return 2");
  BuildBundles({root.Path("src"), root.Path("new")});

  // The bundle for `same` is equal in both builds and drops out; the database closes the list,
  // with the version "7" in its name.
  const auto names = BuildPatch({root.Path("old"), root.Path("new"), "7", root.Path("cdn")});
  ASSERT_THAT(names, ::testing::ElementsAre(HasSubstr("StreamingResources/scripts_"),
                                            "StreamingResources/database_7.stagehost3d"));
  const auto served = [&](const std::string& name) {
    return files::ReadBytes(root.Path("cdn/" + name));
  };
  EXPECT_THAT(served(names[0]), HasSubstr("return 2"));
  EXPECT_THAT(served(names[1]), HasSubstr(std::string(path::FileName(names[0]))));
  // The entry's hash is taken over the served bytes, so a list written for other contents fails
  // here.
  EXPECT_THAT(ZipReader::FromBytes(served("listsetting/7/listsetting.zip")).Read(0),
              ::testing::StartsWith(Md5Hex(served(names[0])) + "|" + names[0] + "|"));
}

}  // namespace
}  // namespace ostrel::pack
