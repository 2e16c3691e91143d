/*
 * Turns channel operations into calls of named methods on the host's activity, which is looked up
 * once, when the channel is built. These calls pass through CallFor, which checks the activity and
 * guards the call; Call drops the result and CallForText asks for a text. CheckChannelNative
 * stands apart: it asks a static Java class and does not need the activity.
 */
#include "sdk/channels/android_channel.h"

#include "engine/device/java_bridge.h"
#include "engine/scene/console.h"
#include "sdk_infra/log.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

Value FindCurrentActivity() {
  try {
    return JavaBridge::Current().CurrentActivity();
  } catch (const Error& error) {
    // This fills activity_ during construction, so an Error that got out would stop the channel
    // from being made.
    Console::LogWarning(FullText(error));
    return {};
  }
}

template <class Result>
Result TovinSDKAndroid::CallFor(std::string_view method, Arguments arguments) {
  // Value-initialized, so that a call that fails leaves false or no text to return.
  Result result{};
  Guarded([&] {
    // Thrown inside Guarded, so a missing activity is handled just like a call that fails in Java.
    if (activity_.IsNone()) {
      Throw(ErrorKind::NullReference, fmt::format("there is no activity to call {} on", method));
    }
    result = JavaBridge::Current().Call(activity_, method, Args(arguments)).As<Result>();
  });
  return result;
}

void TovinSDKAndroid::Call(std::string_view method, Arguments arguments) {
  CallFor(method, arguments);
}

OptionalText TovinSDKAndroid::CallForText(std::string_view method, Arguments arguments) {
  return CallFor<OptionalText>(method, arguments);
}

bool TovinSDKAndroid::CallIfSupported(std::string_view question, std::string_view method) {
  const bool isSupported = CallFor<bool>(question, {});
  // The returned answer is that of the question alone; whether `method` then worked does not show
  // in it.
  if (isSupported) Call(method);
  return isSupported;
}

bool TovinSDKAndroid::CheckChannelNative() {
  try {
    JavaBridge& java = JavaBridge::Current();
    const Value sdk = java.CallStatic("com.tovin.weftsdk.TovinWeftSDK", "getInstance", {});
    SdkLog::i("TovinWeftSDK Version: " + java.Call(sdk, "getTovinSDKVersion", {}).ToText());
    return true;
  } catch (const Error& error) {
    SdkLog::e(error.what());
    return false;
  }
}

Json TovinSDKAndroid::GetSDKExtension() {
  const std::optional<Json> parsed = Json::TryParse(CallForText("getSDKExtension").value_or(""));
  // Text that does not parse, and JSON of another kind such as [1], both give null, so callers
  // meet only an object or null.
  return parsed && parsed->IsObject() ? *parsed : Json();
}

void TovinSDKAndroid::Pay(const Ref<TovinPayInfo>& payInfo, const Json& productDic) {
  Call("pay", {TovinUtils::encodePayParams(*payInfo, productDic)});
}

void TovinSDKAndroid::ReportRoleInfoToChannel(const TovinRoleInfo& roleInfo) {
  Call("submitExtraData", {TovinUtils::encodeGameData(roleInfo)});
}

OptionalText TovinSDKAndroid::ExtendFunc(const std::string& funcName, const Json& dictionary) {
  return CallForText("extendFunc", {funcName, dictionary.Dump()});
}

void TovinSDKAndroid::NotifyNative(int code, const std::string& data) {
  Call("notifyNative", {code, data});
}

OptionalText TovinSDKAndroid::GetTovinSDKParam(const std::string& key) {
  return CallForText("getTovinSDKParam", {key});
}

}  // namespace ostrel::sdk
