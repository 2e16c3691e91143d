#include "sdk/account/login_views.h"

#include "engine/canvas/widgets/input_field.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/canvas/widgets/toggle.h"
#include "engine/device/preferences.h"
#include "reflect/type_builder.h"
#include "sdk/account/vyr_sdk.h"

namespace ostrel::sdk {
namespace {

constexpr const char* kLoginPhone = "Vyr_Login_AccountItem/Input";
constexpr const char* kLoginPassword = "Vyr_Login_PwdItem/Input";
constexpr const char* kRegistPhone = "Vyr_Regist_PhoneItem/Input";
constexpr const char* kResetPhone = "Vyr_Reset_PhoneItem/Input";
constexpr const char* kResetPassword = "Vyr_Reset_PwdItem/Input";

constexpr const char* kNetworkError = "网络请求出错！";
constexpr const char* kBadPhone = "手机号码非法";

void Toast(std::string_view tips, VyrTips::TipsCallback then = {}) {
  VyrTips::GetInstance()->showTips(tips, std::move(then));
}

/// Behind the spinner; a failure is a toast. `keys` are those that a success must have.
void Request(const std::string& url, const Json& query,
             Callback<void(const VyrResponse&)> onSuccess, std::vector<std::string> keys = {}) {
  VyrUI::GetInstance().ShowLoading();
  VyrNetUtils::Instance()->doGET(
      VyrUtils::GetRequestURL(url, query),
      [onSuccess, keys](const std::string& body) {
        VyrLoading::GetInstance()->hide();
        const VyrResponse reply = VyrResponse::Read(body, kNetworkError, keys);
        if (reply.message) Toast(*reply.message);
        if (reply.succeeded && onSuccess) onSuccess(reply);
      },
      [](const std::string&) {
        VyrLoading::GetInstance()->hide();
        Toast(kNetworkError);
      });
}

void RequestCaptcha(const char* type, const std::string& phone) {
  if (!VyrUtils::checkPhone(phone)) return Toast(kBadPhone);
  Request(VyrConstants::codeUrl(), Json::Object({{"type", type}, {"phone", phone}}),
          [](const VyrResponse&) { Toast("验证码发送成功"); });
}

template <class Next>
void ReplaceBy(VyrPanelBase& current) {
  Next::GetInstance();
  current.remove();
}

void SetAutoLogin(bool isOn) {
  if (isOn) return Preferences::SetInt(VyrSDK::kAutoLoginKey, 1);
  Preferences::DeleteKey(VyrSDK::kAutoLoginKey);
}

}  // namespace

void VyrLoginView::Start() {
  OnClick("Vyr_Login_LoginBt", Bind(this, &VyrLoginView::Login));
  OnClick("Vyr_Login_RegistBt", Bind(this, &VyrLoginView::OpenRegister));
  OnClick("Vyr_Login_ResetBt", Bind(this, &VyrLoginView::OpenReset));
  OnClick("Vyr_Cancel", Bind(this, &VyrLoginView::Cancel));
  const Weak<Toggle> autoLogin = At<Toggle>("Vyr_Login_AutoLoginTog");
  autoLogin->onValueChanged.Add([](bool isOn) { SetAutoLogin(isOn); });

  FillFromRecord();
  CollectInputs();
  if (!Preferences::HasKey(VyrSDK::kAutoLoginKey)) return;
  autoLogin->SetIsOn(true);
  Login();
}

void VyrLoginView::FillFromRecord() {
  const std::string record = VyrUtils::getUser();
  const size_t comma = record.find(',');
  if (comma == record.npos) return;
  At<InputField>(kLoginPhone)->SetText(record.substr(0, comma));
  At<InputField>(kLoginPassword)->SetText(record.substr(comma + 1));
}

void VyrLoginView::Login() {
  Request(VyrConstants::loginUrl(),
          Json::Object({{"acc", TextAt(kLoginPhone)},
                        {"type", "account"},
                        {"pwd", VyrEncrypts::md5(TextAt(kLoginPassword))}}),
          Bind(this, &VyrLoginView::OnLoggedIn), {"user_id", "token"});
}

void VyrLoginView::OnLoggedIn(const VyrResponse& reply) {
  VyrUser::phone = TextAt(kLoginPhone);
  VyrUser::uid = reply.values[0];
  VyrUser::token = reply.values[1];
  VyrUtils::saveUser(VyrUser::phone, TextAt(kLoginPassword));
  Toast("登录成功", Bind(this, &VyrLoginView::Finish));
}

// These two close first: a handler that logs in again must get a new panel.

void VyrLoginView::Finish() {
  remove();
  VyrSDK::Report(&VyrSDKCallback::onLoginSuc, VyrUser::phone, VyrUser::uid, VyrUser::token);
}

void VyrLoginView::Cancel() {
  remove();
  VyrSDK::Report(&VyrSDKCallback::onLoginFail, "登录取消");
}

void VyrLoginView::OpenRegister() { ReplaceBy<VyrRegistView>(*this); }

void VyrLoginView::OpenReset() { ReplaceBy<VyrResetView>(*this); }

void VyrRegistView::Start() {
  OnClick("Vyr_Regist_CloseBt", Bind(this, &VyrRegistView::BackToLogin));
  OnClick("Vyr_Regist_PhoneItem/CaptchaBT", Bind(this, &VyrRegistView::AskForCaptcha));
  OnClick("Vyr_Regist_ProtocolCheck/Button", Bind(this, &VyrRegistView::ShowAgreement));
  OnClick("Vyr_Regist_ProtocolRoot/CloseBt", Bind(this, &VyrRegistView::HideAgreement));
  OnClick("Vyr_Regist_RegistBt", Bind(this, &VyrRegistView::Register));
  HideAgreement();
  CollectInputs();
}

void VyrRegistView::AskForCaptcha() { RequestCaptcha("reg", TextAt(kRegistPhone)); }

void VyrRegistView::ShowAgreement() {
  NodeAt("Vyr_Regist_ProtocolRoot")->SetActive(true);
  At<ScrollRect>("Vyr_Regist_ProtocolRoot/ContentPanel")->SetVerticalNormalizedPosition(1);
}

void VyrRegistView::HideAgreement() { NodeAt("Vyr_Regist_ProtocolRoot")->SetActive(false); }

void VyrRegistView::Register() {
  if (!At<Toggle>("Vyr_Regist_ProtocolCheck")->GetIsOn()) return Toast("请勾选同意用户协议");
  // The server takes neither the password nor the captcha here.
  Request(VyrConstants::registerUrl(), Json::Object({{"account", TextAt(kRegistPhone)}}),
          Bind(this, &VyrRegistView::OnRegistered));
}

void VyrRegistView::OnRegistered(const VyrResponse&) {
  VyrUtils::saveUser(TextAt(kRegistPhone), TextAt("Vyr_Regist_PwdItem/Input"));
  Toast("注册成功", Bind(this, &VyrRegistView::BackToLogin));
}

void VyrRegistView::BackToLogin() { ReplaceBy<VyrLoginView>(*this); }

void VyrResetView::Start() {
  OnClick("Vyr_Reset_CloseBt", Bind(this, &VyrResetView::BackToLogin));
  OnClick("Vyr_Reset_PhoneItem/CaptchaBT", Bind(this, &VyrResetView::AskForCaptcha));
  OnClick("Vyr_Reset_ResetBt", Bind(this, &VyrResetView::Reset));
  CollectInputs();
}

void VyrResetView::AskForCaptcha() { RequestCaptcha("pwdcode", TextAt(kResetPhone)); }

void VyrResetView::Reset() {
  const std::string phone = TextAt(kResetPhone);
  const std::string captcha = TextAt("Vyr_Reset_CaptchaItem/Input");
  const std::string password = TextAt(kResetPassword);
  if (!VyrUtils::checkPhone(phone)) return Toast(kBadPhone);
  if (!VyrUtils::checkCaptcha(captcha)) return Toast("验证码格式有误");
  if (!VyrUtils::checkPwd(password)) return Toast("密码不符合要求，请使用6-12位数字或字母");
  Request(VyrConstants::changePwdUrl(),
          Json::Object({{"phone", phone}, {"pwd", VyrEncrypts::md5(password)}, {"code", captcha}}),
          Bind(this, &VyrResetView::OnReset));
}

void VyrResetView::OnReset(const VyrResponse&) {
  VyrUtils::saveUser(TextAt(kResetPhone), TextAt(kResetPassword));
  Toast("重置密码成功", Bind(this, &VyrResetView::BackToLogin));
}

void VyrResetView::BackToLogin() { ReplaceBy<VyrLoginView>(*this); }

void VyrLoginView::Describe(TypeBuilder<VyrLoginView>& type) { type.Hidden(); }
void VyrRegistView::Describe(TypeBuilder<VyrRegistView>& type) { type.Hidden(); }
void VyrResetView::Describe(TypeBuilder<VyrResetView>& type) { type.Hidden(); }

}  // namespace ostrel::sdk
