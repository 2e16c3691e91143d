#include "sdk/bridge/sdk_interface.h"

#include <atomic>

#include "core/log/log.h"
#include "engine/device/application.h"
#include "reflect/type_builder.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk/services/requests.h"
#include "sdk/tools/tool_sdk.h"
#include "sdk/tovin_sdk.h"

namespace ostrel::sdk {
namespace {

using ParamList = SdkInterface::ParamList;

/// The facade's integers have 32 bits, and none of its operations takes nil.
ParamList GetSdkParams(ParamList arguments) {
  for (Value& argument : arguments) {
    if (argument.IsNone()) Throw(ErrorKind::NullReference, "an argument for the SDK is nil");
    if (argument.GetKind() != Value::Kind::Integer) continue;
    if (!std::in_range<int>(argument.RawInteger())) {
      Throw(ErrorKind::Overflow, "an argument for the SDK does not fit 32 bits");
    }
    argument = static_cast<int>(argument.RawInteger());
  }
  return arguments;
}

void ReportRoleInfo(const ParamList& arguments) {
  int64_t position = 0;
  const auto next = [&] {
    const Value& argument = At(arguments, position++);
    return argument.IsText() ? OptionalText(argument.RawText()) : std::nullopt;
  };
  const auto role = New<sdk_infra::TovinRoleInfo>();
  role->ReportType = Parse<int>(next().value_or(""));
  role->RoleId = next();
  role->RoleName = next();
  role->RoleLevel = next();
  role->ServerId = next();
  role->ServerName = next();
  role->VipLevel = next();
  role->Power = next();
  role->MoneyNum = Parse<int>(next().value_or(""));
  role->CreateRoleTime = next();
  role->Extra = next();
  TovinSDK::ReportRoleInfo(*role);
}

void ShowRewardedAD(const std::string& adId) {
  ToolSDK& tools = ToolSDK::GetInstance();
  const TovinADStatus status = tools.GetADStatus(adId);
  const std::string name = Value(status).ToText();
  if (status == TovinADStatus::LOADED) {
    Log::Info(fmt::format("AD status:{0}, ShowRewardedAD, adId:{1}", name, adId));
    tools.ShowRewardedAD(adId);
  } else if (status != TovinADStatus::LOADING) {
    Log::Info(fmt::format("AD status:{0}, PreloadRewardedAD, adId:{1}", name, adId));
    tools.PreloadRewardedAD(adId);
  }
}

}  // namespace

namespace {

std::atomic<SdkInterface*>& Made() {
  static std::atomic<SdkInterface*> made = nullptr;
  return made;
}

}  // namespace

SdkInterface& SdkInterface::Instance() {
  static const Ref<SdkInterface> INSTANCE = [] {
    Ref<SdkInterface> bridge = New<SdkInterfaceAndroid>();
    Made() = bridge.Get();
    return bridge;
  }();
  return *INSTANCE;
}

SdkInterface* SdkInterface::MadeInstance() { return Made(); }

void SdkInterface::CallSdkInterface(const std::string& methondName, const ParamList& paramList) {
  const ParamList arguments = GetSdkParams(paramList);
  const Method* operation = ChooseOverload(TypeOf<TovinSDK>().FindMethods(methondName), arguments);
  if (!operation) return Log::Error("tovinSdk can not get methond:", methondName);
  operation->Invoke({}, arguments);
}

void SdkInterface::TallyoData_track(const std::string& eventName, const std::string& jsonData) {
  if (!tallyoIsReady) return;
  try {
    const Json properties = Json::Parse(jsonData);
    ToolSDK::GetInstance().TallyoData_track(eventName, properties.IsObject() ? properties : Json());
  } catch (const Error&) {
    Log::Error("打点事件" + eventName + "异常");
  }
}

void SdkInterface::quitApp() { Application::Quit(); }

void SdkInterface::SetLuaCallBack(const Ref<LuaTable>& table, const LuaCallBack& callback) {
  SdkInterfaceCallBack::InitSingleton(true);
  SdkInterfaceCallBack::Instance()->SetLuaCallBack(table, callback);
}

void SdkInterface::Clear() {
  if (const auto router = SdkInterfaceCallBack::Instance()) router->SetLuaCallBack({}, {});
}

std::string SdkInterface::ToString(const std::string& methondName,
                                   const ParamList& paramList) const {
  std::vector<std::string> texts;
  for (const Value& argument : paramList) texts.push_back(argument.ToText());
  return fmt::format("methondName={}, paramList size={}, {}", methondName, paramList.size(),
                     Join(texts, ", "));
}

void SdkInterface::Describe(TypeBuilder<SdkInterface>& type) {
  // INSTANCE is the field behind Instance: read only, since the host holds on to the bridge.
  type.StaticProperty("Instance", [] { return &Instance(); })
      .StaticProperty("INSTANCE", [] { return MadeInstance(); })
      .Field("isDynamicUpdateOpen", &Self::isDynamicUpdateOpen)
      .Method("CallSdkInterface", &Self::CallSdkInterface)
      .Defaults(nullptr)
      .Method("TallyoData_track", &Self::TallyoData_track)
      .Method("quitApp", &Self::quitApp)
      .Method("SetLuaCallBack", &Self::SetLuaCallBack)
      .Method("Clear", &Self::Clear)
      .Method("ToString", Overload<const std::string&, const ParamList&>(&Self::ToString));
}

void SdkInterfaceAndroid::CallSdkInterface(const std::string& methondName,
                                           const ParamList& paramList) {
  if (methondName == "ShowRewardedAD") {
    ShowRewardedAD(At(paramList, 0).ToText());
  } else if (methondName == "ExtendFunc") {
    TovinSDK::ExtendFunc(At(paramList, 0).ToText(), ParseTextMembers(At(paramList, 1).ToText()));
  } else if (methondName == "showExit") {
    if (!TovinSDK::Exit()) TovinSDK::ShowExitDialog();
  } else if (methondName == "ReportRoleInfo") {
    ReportRoleInfo(paramList);
  } else {
    SdkInterface::CallSdkInterface(methondName, paramList);
  }
}

/// Scripts see the bridge as an SdkInterface; this one holds the app's activity.
void SdkInterfaceAndroid::Describe(TypeBuilder<SdkInterfaceAndroid>& type) { type.Hidden(); }

}  // namespace ostrel::sdk
