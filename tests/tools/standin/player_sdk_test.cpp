#include <filesystem>

#include "base/crypto.h"
#include "base/files.h"
#include "kit/child_process.h"
#include "kit/engine_test.h"

namespace ostrel {
namespace {

using testing::HasSubstr;
using testing::Not;

// The callback prints each code and then runs the entry of that number in the table, so the steps
// form a chain: 50 leads to LoginChannel, 111 to GetServerList, and so on to 121, which only
// tracks an event. A code without an entry would raise an error, since the table gives nil for it.
constexpr std::string_view kScript = R"(
  local json = require "json"
  local sdk = Host.SdkInterface.Instance
  local function call(name, ...) sdk:CallSdkInterface(name, {...}) end
  local role = json.encode{RoleId = "r1", RoleName = "Ann", RoleLevel = 3, ServerId = "1",
    ServerName = "A", VipLevel = 0, Power = 9, MoneyNum = 5, CreateRoleTime = 1, Extra = ""}
  local after = {
    [50] = function() call("LoginChannel") end,
    [111] = function() call("GetServerList", true) end,
    [1201] = function(data) call("LoginServer", json.decode(data).server_list[1].server_id) end,
    [1401] = function() call("GetProductList", "zh-CN") end,
    [1501] = function(data)
      call("Pay", json.encode{Id = json.decode(data).product_list[1].id, CoinNum = 60,
        CpExtra = "", CpOrderId = "cp1", RoleInfo = role})
    end,
    [121] = function() sdk:TallyoData_track("paid", '{"gems": 60}') end,
  }
  function GameQuit() end
  function GameStart()
    sdk:SetLuaCallBack({}, function(_, code, data)
      print(code)
      after[code](data)
    end)
  end)";

// The password is typed once, at registration; the login click after it types nothing.
constexpr std::string_view kInput = R"(
click Vyr_Login_RegistBt
click Vyr_Regist_PhoneItem/Input
text 13800000000
click Vyr_Regist_PwdItem/Input
text hunter22
click Vyr_Regist_ProtocolCheck
click Vyr_Regist_RegistBt
click Vyr_Login_LoginBt
click PayPanel/PayConfirm
wait 5
quit
)";

TEST(PlayerSdk, AUserRegistersLogsInAndPaysAndNoLogHoldsThePassword) {
  const kit::TempFolder game, data;
  std::filesystem::copy(kit::SourcePath("examples/hello"), game.Path(),
                        std::filesystem::copy_options::recursive);
  files::Append(game.Path("Resources/LuaScripts/Main.lua"), kScript);

  // The input holds the password in plain text, so it is written to the game folder and not to the
  // data folder, which is searched below.
  kit::ChildProcess player({"ostrel-player", game.Path(), "--headless", "--stand-in", "--data",
                            data.Path(), "--frame-time", "0.02", "--input",
                            game.Write("input", kInput)});
  ASSERT_EQ(player.Wait(), 0) << player.Errors();
  EXPECT_EQ(player.Output(), "50\n111\n1201\n1401\n1501\n121\n") << player.Errors();

  const std::string events = files::ReadText(data.Path("analytics/events.jsonl"));
  // The script passes the gems as JSON with a space after the colon, while the event is looked for
  // without one.
  for (const char* part : {R"("step":"-50100")", R"("step":"-50101")", R"("gems":60)", "app_end"}) {
    EXPECT_THAT(events, HasSubstr(part));
  }
  // The search covers the error output and every file below the data folder, for the password
  // itself and for its MD5 digest.
  std::string written = player.Errors();
  for (const std::string& file : files::List(data.Path(), files::Depth::Recursive)) {
    written += files::ReadBytes(file);
  }
  EXPECT_THAT(written, Not(HasSubstr("hunter22")));
  EXPECT_THAT(written, Not(HasSubstr(Md5Hex("hunter22"))));
  EXPECT_THAT(player.Errors(), Not(HasSubstr("standin.")));
}

}  // namespace
}  // namespace ostrel
