/*
 * Carries each SDK result from NivGameSDKListner to the receiver that is set. OnResult logs the
 * result and calls OnGetMessage on the singleton node, which picks the host-side handler or else
 * the script's callback. Setting the script's callback sends it code 50 at once, so the script has
 * to be ready for a result inside that call.
 */
#include "sdk/bridge/sdk_interface_callback.h"

#include "core/log/log.h"
#include "engine/input/input.h"
#include "reflect/type_builder.h"

namespace ostrel::sdk {

void SdkInterfaceCallBack::SetLuaCallBack(const Ref<LuaTable>& table,
                                          const SdkInterface::LuaCallBack& callback) {
  mLuaSdkManager = table;
  mLuaSdkCallBack = callback;
  SendToLuaInitComplete();
}

void SdkInterfaceCallBack::OnGetMessage(int code, const std::string& jsonData) {
  // The handler's bool is not looked at: while one is set, results that come this way do not reach
  // the script, whatever it returns.
  if (mHostsideSdkCallBack) {
    mHostsideSdkCallBack(code, jsonData);
  } else {
    SendToLua(code, jsonData);
  }
}

void SdkInterfaceCallBack::OnGetMessage(const std::string& jsonData) {
  Log::Error("走錯路了:" + jsonData);
}

// Calls SendToLua directly, so a host-side handler does not take code 50 away from the script.
void SdkInterfaceCallBack::SendToLuaInitComplete() {
  constexpr int kCode = NivGameCode::onSdkInterfaceInitComplete;
  SendToLua(kCode, Json::Object({{"head", kCode}, {"body", "1"}}).Dump());
}

void SdkInterfaceCallBack::SendToLua(int code, const std::string& data) const {
  // A copy of the table's handle, since the script may register another from inside the call.
  mLuaSdkCallBack(Ref<LuaTable>(mLuaSdkManager), code, data);
}

void SdkInterfaceCallBack::Update() {
  if (Input::GetKeyDown(KeyCode::Home)) SdkInterface::Instance().CallSdkInterface("showExit", {});
}

void SdkInterfaceCallBack::Describe(TypeBuilder<SdkInterfaceCallBack>& type) {
  DescribeSingleton(type);
  type.Method("SetLuaCallBack", &Self::SetLuaCallBack)
      .Method("SetHostsideCallBack", &Self::SetHostsideCallBack)
      .Method("OnGetMessage", Overload<const std::string&>(&Self::OnGetMessage))
      .Method("OnGetMessage", Overload<int, const std::string&>(&Self::OnGetMessage))
      .Method("SendToLuaInitComplete", &Self::SendToLuaInitComplete);
}

void NivGameSDKListner::OnResult(int code, const std::string& data) {
  const std::string_view name = sdk_infra::TovinSDKCode::NameOf(code);
  Log::Info("sdk发送消息：" + (name.empty() ? std::to_string(code) : std::string(name)));
  SdkInterfaceCallBack::Instance()->OnGetMessage(code, data);
}

}  // namespace ostrel::sdk
