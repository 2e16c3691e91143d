#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

using Words = std::vector<std::string>;

/// Its scripts and its story come only from the content server.
constexpr std::string_view kMain = R"(
for _, name in ipairs{"Init", "Update", "FixedUpdate", "LateUpdate", "Focus", "Pause", "Quit"} do
  _G["Game" .. name] = function() end
end

function _G:GameStart()
  local manager = Host.PackageManager.Instance
  print("downloaded " .. tostring(manager:IsABDownloaed("story.stagehost3d")))
  Host.ResourceManager.Instance:LoadObject("Story/Note", function(asset)
    print(asset and asset.text or "none")
    print("downloaded " .. tostring(manager:IsABDownloaed("story.stagehost3d")))
    Host.Stagehost.Application.Quit()
  end, false)
end
)";

class RemoteGameTest : public ::testing::Test {
 protected:
  RemoteGameTest() {
    game.Write("game.json", files::ReadBytes(kit::SourcePath("examples/hello/game.json")));
    std::string scene = files::ReadBytes(kit::SourcePath("examples/hello/Launch.scene"));
    const std::string last = R"({"type": "LocalizationConfigration", "name": "Localization"})";
    // Adds the remote package record to the example's scene by text, right behind its localization
    // record. The searched text must match the example's scene to the letter: if it is not found,
    // find gives npos and replace throws std::out_of_range.
    scene.replace(scene.find(last), last.size(), last + R"(,
        {"type": "RemotePackageConfigration", "name": "remote", "Enable": true, "SaveToDisk": true,
         "UseRemoteConfig": true, "UseRemoteManifest": true})");
    game.Write("Launch.scene", scene);
    // Scripts and story go to Source, which is only the input of the pack tool, so the game folder
    // itself has no loose copy under Resources.
    game.Write("Source/LuaScripts/Main.lua", kMain);
    game.Write("Source/Story/Note.txt", "a note from the server");
  }

  static std::string Run(Words command) {
    kit::ChildProcess program(std::move(command));
    EXPECT_EQ(program.Wait(60), 0) << program.Errors();
    EXPECT_FALSE(Contains(program.Errors(), "[error]")) << program.Errors();
    return program.Output();
  }

  kit::TempFolder game;
  kit::TempFolder data;
};

TEST_F(RemoteGameTest, InstallsPreloadsItsScriptsAndLoadsTheRestOnDemand) {
  Run({"ostrel-pack", "build", game.Path("Source"), game.Path("Built")});
  // The group names only the scripts' package for preloading. The story stays out of it, or the
  // first launch would not print false before its load.
  Run({"ostrel-pack", "content", game.Path("Built"), game.Path("StandIn/cdn"), "--version", "1.0.0",
       "--folder", "StreamingAssets", "--group", "launch_preload=luascripts"});
  // Run takes its words by value, so this list is still whole for the second launch.
  const Words play = {"ostrel-player", game.Path(),
                      "--headless",    "--stand-in",
                      "--data",        data.Path(),
                      "--frame-time",  "0.02",
                      "--set",         "ResConfigration.loadType=AssetBundle",
                      "--set",         "ResConfigration.asyncInitResourceManager=true"};
  EXPECT_EQ(Run(play), "downloaded false\na note from the server\ndownloaded true\n");
  // The next launch finds both packages in its cache.
  EXPECT_EQ(Run(play), "downloaded true\na note from the server\ndownloaded true\n");
}

}  // namespace
}  // namespace ostrel
