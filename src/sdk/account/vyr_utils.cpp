#include "sdk/account/vyr_utils.h"

#include "base/crypto.h"
#include "base/number.h"
#include "base/pattern.h"
#include "base/url.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/device/preferences.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk/account/vyr_sdk.h"
#include "sdk_infra/named_node.h"

namespace ostrel::sdk {
namespace {

constexpr const char* kUserKey = "UserInfo";

Frameloop AwaitReply(Ref<WebRequest> request, VyrNetUtils::OnText onSuccess,
                     VyrNetUtils::OnText onError) {
  co_await request;
  if (request->Succeeded()) co_return onSuccess(request->GetText());
  Console::Log(request->url + ": " + request->GetError());
  onError(request->GetError());
}

}  // namespace

std::string VyrEncrypts::DESEncrypt(std::string_view text, std::string_view key) {
  return ToBase64(DesEncrypt(text, key, key));
}

std::string VyrEncrypts::DESDecrypt(std::string_view text, std::string_view key) {
  return DesDecrypt(FromBase64(text), key, key);
}

std::string VyrEncrypts::md5(std::string_view text) { return Md5Hex(text); }

std::string VyrUtils::getText(const Weak<StageNode>& node) {
  return node->GetComponent<InputField>()->GetText();
}

bool VyrUtils::checkPhone(std::string_view text) { return Pattern(R"(^\d{11}$)").IsMatch(text); }
bool VyrUtils::checkPwd(std::string_view text) { return Pattern(R"(^\w{6,12}$)").IsMatch(text); }
bool VyrUtils::checkCaptcha(std::string_view text) { return Pattern(R"(^\d{4}$)").IsMatch(text); }
bool VyrUtils::checkIdCard(std::string_view text) {
  return Pattern(R"(^\d{17}(?:\d|X)$)").IsMatch(text);
}

void VyrUtils::saveUser(const std::string& phone, const std::string& pwd) {
  Preferences::SetString(kUserKey,
                         VyrEncrypts::DESEncrypt(phone + "," + pwd, VyrConstants::recordKey));
}

std::string VyrUtils::getUser() {
  const std::string record = Preferences::GetString(kUserKey);
  try {
    return record.empty() ? "" : VyrEncrypts::DESDecrypt(record, VyrConstants::recordKey);
  } catch (const Error&) {
    return "";
  }
}

std::string VyrUtils::GetRequestURL(std::string url, const Json& params) {
  if (params.IsNull()) return url;
  char separator = '?';
  for (const auto& [key, value] : params.Members()) {
    url += std::exchange(separator, '&') + key + "=" + PercentEncode(value.Text());
  }
  return url;
}

VyrResponse VyrResponse::Read(std::string_view body, const char* networkMessage,
                              const std::vector<std::string>& keys) {
  const Json reply = Json::TryParse(body).value_or(Json());
  if (!reply.IsObject()) return {.message = networkMessage};
  try {
    if (Parse<int>(reply.At("s").Text()) != 1) {
      const Json* message = reply.Find("m");
      return {.message =
                  message && !message->IsNull() ? OptionalText(message->Text()) : std::nullopt};
    }
    VyrResponse success{.succeeded = true};
    for (const std::string& key : keys) success.values.push_back(reply.At("d").At(key).Text());
    return success;
  } catch (const Error&) {
    return {.message = "服务器返回格式不正确"};
  }
}

Weak<VyrNetUtils> VyrNetUtils::Instance() {
  return sdk_infra::ComponentOnNamedNode<VyrNetUtils>("(vyrsdk_net_utils)");
}

void VyrNetUtils::doGET(const std::string& url, OnText onSuccess, OnText onError) {
  Console::Log("Vyr request: " + url.substr(0, url.find('?')));
  const auto request = New<WebRequest>(url);
  // An answer is small; one that announces more has the time that its length takes at the floor.
  request->bounds.deadline = 10;
  request->bounds.followsAnnouncedSize = true;
  try {
    request->Send();
  } catch (const Error& error) {
    Console::LogException(error);
    return onError(error.what());
  }
  StartFrameloop(AwaitReply(request, std::move(onSuccess), std::move(onError)));
}

void VyrNetUtils::Describe(TypeBuilder<VyrNetUtils>& type) { type.Hidden(); }

}  // namespace ostrel::sdk
