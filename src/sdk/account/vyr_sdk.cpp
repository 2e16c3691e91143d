#include "sdk/account/vyr_sdk.h"

#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk/account/charge.h"
#include "sdk_infra/log.h"

namespace ostrel::sdk {
namespace {

void OnBalance(const std::string& body) {
  const VyrResponse reply = VyrResponse::Read(body, "网络请求出错!", {"money"});
  if (reply.succeeded) VyrSDK::Report(&VyrSDKCallback::onGetBalanceSuc, reply.values[0]);
  if (reply.message) VyrSDK::Report(&VyrSDKCallback::onGetBalanceFail, *reply.message);
}

}  // namespace

std::string VyrConstants::createOrderUrl() {
  return ReplaceAll(BaseUrl, "/KvAccount", "") + "/pay/createOrder";
}

void VyrConstants::Describe(TypeBuilder<VyrConstants>& type) {
  // The signing and record keys, and the addresses that signed requests go to, stay out of scripts'
  // reach.
  type.Hidden()
      .StaticField("BaseUrl", &BaseUrl)
      .StaticField("payUrl", &payUrl)
      .StaticField("key", &key)
      .StaticField("recordKey", &recordKey);
}

VyrSDK& VyrSDK::GetInstance() {
  static VyrSDK instance;
  return instance;
}

VyrSDKCallback& VyrSDK::sdkCallback() {
  static VyrSDKCallback& callback = *new VyrSDKCallback;
  return callback;
}

void VyrSDK::init() {
  if (isInited) return Console::Log("VyrSDK is inited");
  Report(&VyrSDKCallback::onInitSuc);
  isInited = true;
  try {
    AndroidPayBridge::getInstance();
  } catch (const std::exception& error) {
    sdk_infra::SdkLog::e(fmt::format("Vyr: {}", error.what()));
  }
}

bool VyrSDK::IsReady() const {
  if (!isInited) Console::Log("Please call init first!");
  return isInited;
}

void VyrSDK::login() {
  if (IsReady()) VyrUI::GetInstance().Login();
}

void VyrSDK::getBalance() {
  if (!IsReady()) return;
  const Json query = Json::Object(
      {{"open_id", VyrUser::uid}, {"sign", VyrEncrypts::md5(VyrUser::uid + VyrConstants::key)}});
  VyrNetUtils::Instance()->doGET(
      VyrUtils::GetRequestURL(VyrConstants::getBalanceUrl(), query),
      [](const std::string& body) { OnBalance(body); },
      [](const std::string& error) { Report(&VyrSDKCallback::onGetBalanceFail, error); });
}

void VyrSDK::charge(const VyrChargeInfo& info) {
  if (VyrUser::uid.empty() || VyrUser::token.empty()) {
    return Report(&VyrSDKCallback::onChargeFail, "用户未登录，充值失败");
  }
  VyrChargeView::GetInstance()->show(info);
}

VyrSDKInterface& VyrSDKInterface::Instance() {
  static VyrSDKInterface instance;
  return instance;
}

void VyrSDKInterface::init(std::string pid, const std::string&, VyrSDKCallback callback) {
  this->pid = std::move(pid);
  VyrSDK::sdkCallback() = std::move(callback);
  VyrUI::GetInstance().init();
  VyrSDK::GetInstance().init();
}

std::string VyrSDKInterface::getMark() const { return VyrOperation::getInstance()->getMark(); }

}  // namespace ostrel::sdk
