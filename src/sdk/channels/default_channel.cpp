/*
 * Plays the publisher's channel without a Java side: VyrSDKInterface does the login, dialogs ask
 * before leaving, and other operations answer with ready-made texts. Results go through Answer to
 * the TovinSDKBridge, and DefaultSDKImp sends those of a payment itself. InitSDK has to run before
 * Login, since it hands over the callbacks that report how a login went.
 */
#include "sdk/channels/default_channel.h"

#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "sdk/account/vyr_sdk.h"
#include "sdk/channels/default_sdk_imp.h"
#include "sdk_infra/log.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

void Answer(int code, const std::string& data) {
  TovinSDKBridge::GetInstance()->OnPCResult(code, data);
}

// Logs first, so the operation's name is on record even if a caller catches the error. Being
// noreturn, it lets the two domain getters do without a return statement.
[[noreturn]] void ThrowNoDomain(const std::string& operation) {
  SdkLog::e("此接口不应该被调用到，请检查代码。" + operation);
  Throw(ErrorKind::NotSupported, "the default channel does not implement " + operation);
}

void AskBeforeLeaving(const std::string& title, const std::string& question,
                      const Callback<void()>& leave) {
  const auto dialog = TovinDialog::Instance();
  dialog->SetAll(title, question, "去意已决", "留下看看");
  // Only `leave` is given. The other two callbacks are null, so no other choice in the dialog
  // sends a result from here.
  dialog->SetCallback(leave, nullptr, nullptr);
  dialog->Show();
}

}  // namespace

OptionalText TovinSDKDefault::GetInitUrl() {
  // With the domain "D" and the channel id "7" this gives "D/api/p7/init/o_system/", and the
  // system tag follows directly.
  return fmt::format("{0}/api/p{1}/init/o_system/", TovinConfig::domain, TovinConfig::channelId) +
         TovinGlobal::GetSysTemTag();
}

OptionalText TovinSDKDefault::GetTovinCenterDomain() { ThrowNoDomain("GetTovinCenterDomain"); }

OptionalText TovinSDKDefault::GetTovinRoleDomain() { ThrowNoDomain("GetTovinRoleDomain"); }

void TovinSDKDefault::InitSDK() {
  using Text = const std::string&;
  constexpr const char* kPid = "6507";
  VyrSDKCallback results;
  results.onInitSuc = [] { Answer(TovinSDKCode::Init_Suc, "INIT_SUC"); };
  results.onInitFail = [] { Answer(TovinSDKCode::Init_Fail, "INIT_FAIL"); };
  // A success carries a JSON object in which the phone number is called "username"; a failure
  // carries the bare message, so the code has to be checked before the data is parsed.
  results.onLoginSuc = [](Text phone, Text uid, Text token) {
    Answer(TovinSDKCode::Login_Suc,
           Json::Object({{"username", phone}, {"uid", uid}, {"token", token}}).Dump());
  };
  results.onLoginFail = [](Text message) { Answer(TovinSDKCode::Login_Fail, message); };
  VyrSDKInterface::Instance().init(kPid, "", std::move(results));
}

void TovinSDKDefault::Login() {
  // An empty URL leaves BaseUrl as it was. Otherwise the address is set again at each login,
  // before login() starts.
  if (!TovinSDKUrls::SY_Login_Url.empty()) VyrConstants::BaseUrl = TovinSDKUrls::SY_Login_Url;
  VyrSDKInterface::Instance().login();
}

void TovinSDKDefault::Pay(const Ref<TovinPayInfo>& payInfo, const Json& productDic) {
  DefaultSDKImp::Instance()->Pay(payInfo, productDic);
}

void TovinSDKDefault::ReportRoleInfoToChannel(const TovinRoleInfo& roleInfo) {
  Console::Log("您正在进行数据提交，数据内容：" + RoleLines(roleInfo, " "));
  Answer(TovinSDKCode::Report_Game_Role_Info_Suc, "提交游戏数据成功！");
}

bool TovinSDKDefault::Logout() {
  // The true below means that the channel has taken the matter over, not that the player agreed:
  // Logout_Suc is sent only from this callback, after the auto-login key has been deleted.
  AskBeforeLeaving("EXIT_TITTLE", "确定要登出当前账号吗？", [] {
    Preferences::DeleteKey(VyrSDK::kAutoLoginKey);
    Answer(TovinSDKCode::Logout_Suc, "LOGOUT_SUC");
  });
  return true;
}

bool TovinSDKDefault::Exit() {
  AskBeforeLeaving("退出", "主公，游戏很好玩，为什么要走呢？", &TovinUtils::Exit);
  return true;
}

OptionalText TovinSDKDefault::GetChannelId() { return TovinConfig::channelId; }

OptionalText TovinSDKDefault::ExtendFunc(const std::string& funcName, const Json& dictionary) {
  return TovinSDKDefaultExtend::ExtendFunc(funcName, dictionary);
}

void TovinSDKDefault::DealProductList(const std::string& data) {
  Answer(TovinSDKCode::Get_Product_List_Suc, data);
}

OptionalText TovinSDKDefaultExtend::ExtendFunc(const std::string& funcName,
                                               const Json& dictionary) {
  // Each name is answered as a success. One fixed name gets a fixed text; another, such as "foo",
  // gets a text with that name and the dictionary as JSON.
  Answer(TovinSDKCode::Extend_Fuc_Suc,
         funcName == "此处是扩展方法名"
             ? "此处是该扩展方法的模拟返回值"
             : fmt::format("调用扩展方法【{0}】成功，参数列表：{1}", funcName, dictionary.Dump()));
  return std::nullopt;
}

}  // namespace ostrel::sdk
