#pragma once

#include "core/singletons/stage_singleton.h"
#include "sdk/bridge/sdk_interface.h"
#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk {

/// The codes that the game side adds to the SDK's.
struct NivGameCode {
  static constexpr int onSdkInterfaceInitComplete = 50;
  /// Only scripts use it.
  static constexpr int LuaInitFinish = 51;
};

/// Routes each result to the launch step's handler or, when there is none, to the script's
/// callback. There is no queue: with neither, it is lost. It also makes the Home key ask to exit.
class SdkInterfaceCallBack final : public StageSingleton<SdkInterfaceCallBack> {
  OSTREL_CLASS(SdkInterfaceCallBack, StageSingleton<SdkInterfaceCallBack>, "")

 public:
  using HostsideCallBack = Callback<bool(int code, const std::string& data)>;

  void SetLuaCallBack(const Ref<LuaTable>& table, const SdkInterface::LuaCallBack& callback);
  void SetHostsideCallBack(const HostsideCallBack& handler) { mHostsideSdkCallBack = handler; }
  void OnGetMessage(int code, const std::string& jsonData);
  /// Engine messages do not belong on this node, and are logged as errors.
  void OnGetMessage(const std::string& jsonData);
  void SendToLuaInitComplete();

  void ResetData() override {}
  void Init() override { GetNode()->SetName("AndroidSDKManager"); }
  void Destroy() override {}

 protected:
  void Update() override;

 private:
  void SendToLua(int code, const std::string& data) const;

  Ref<LuaTable> mLuaSdkManager;
  SdkInterface::LuaCallBack mLuaSdkCallBack;
  HostsideCallBack mHostsideSdkCallBack;
};

/// The game's listener: it logs each result's name and passes it to the SdkInterfaceCallBack.
class NivGameSDKListner final : public Object, public sdk_infra::TovinSDKListener {
 public:
  void OnResult(int code, const std::string& data) override;
};

}  // namespace ostrel::sdk
