/*
 * Builds a small game in a temporary folder, packs two editions of it, makes a patch from one to
 * the other and plays it three times to see which copy of its scripts is used. The launches share
 * one data folder and depend on their order, since the second runs what the first has taken.
 */
#include "base/files.h"
#include "base/text.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

using Words = std::vector<std::string>;

/// Prints its edition, takes whatever patch there is, and quits.
constexpr std::string_view kMain = R"(
for _, name in ipairs{"Init", "Update", "FixedUpdate", "LateUpdate", "Focus", "Pause", "Quit"} do
  _G["Game" .. name] = function() end
end

function _G:GameStart()
  print((require("Story/Edition")))
  local sdk = Host.SdkInterface.Instance
  sdk:SetLuaCallBack({}, function(_, code, data)
    if code == 1001 then
      sdk:CallSdkInterface("StartHotUpdate2", {})
    elseif code == 1101 or code == 1002 or code == 1003 or code == 1103 then
      print(code)
      Host.Stagehost.Application.Quit()
    end
  end)
  sdk:CallSdkInterface("GetHotUpdateInfo2", {})
end
)";

class PatchedGameTest : public ::testing::Test {
 protected:
  PatchedGameTest() {
    for (const char* file : {"game.json", "Launch.scene"}) {
      game.Write(file, files::ReadBytes(kit::SourcePath(path::Combine("examples/hello", file))));
    }
    game.Write("Resources/LuaScripts/Main.lua", kMain);
  }

  static std::string Run(Words command) {
    kit::ChildProcess program(std::move(command));
    // An ASSERT would not compile here, as it returns nothing from a function that has to return a
    // string.
    EXPECT_EQ(program.Wait(60), 0) << program.Errors();
    EXPECT_FALSE(Contains(program.Errors(), "[error]")) << program.Errors();
    return program.Output();
  }

  void Build(std::string_view edition, const std::string& into) {
    // Overwrites the edition before packing, so each pack holds its own while the folder keeps the
    // last one written.
    game.Write("Resources/Story/Edition.lua", fmt::format("return '{}'", edition));
    Run({"ostrel-pack", "build", game.Path("Resources"), into});
  }

  std::string Play(Words more = {"--set", "ResConfigration.loadType=AssetBundle"}) {
    more.insert(more.begin(), {"ostrel-player", game.Path(), "--headless", "--stand-in", "--data",
                               data.Path(), "--frame-time", "0.02"});
    return Run(more);
  }

  kit::TempFolder game;
  kit::TempFolder data;
};

TEST_F(PatchedGameTest, RunsFromItsFolderFromBundlesAndThenFromAPatch) {
  const std::string shipped = game.Path("Packed/StreamingResources");
  Build("shipped", shipped);
  Build("patched", game.Path("Next"));
  Run({"ostrel-pack", "patch", shipped, game.Path("Next"), "7", game.Path("StandIn/cdn")});
  // Written after both builds, so neither pack holds it: a launch that prints loose has read the
  // folder itself.
  game.Write("Resources/Story/Edition.lua", "return 'loose'");

  // The edition is printed before the patch is asked for, so the launch that takes the patch still
  // says shipped.
  EXPECT_EQ(Play(), "shipped\n1101\n");
  EXPECT_EQ(Play(), "patched\n1101\n");
  // The empty list replaces the default words and with them the loadType setting.
  EXPECT_EQ(Play({}), "loose\n1101\n");
}

}  // namespace
}  // namespace ostrel
