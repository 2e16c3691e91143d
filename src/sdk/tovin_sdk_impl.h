#pragma once

#include <string>
#include <string_view>

#include "base/ordered_map.h"
#include "sdk/services/config_handler.h"
#include "sdk/services/game_service_handler.h"
#include "sdk/services/payment_handler.h"
#include "sdk/services/server_info_handler.h"
#include "sdk/services/user_auth_handler.h"
#include "sdk/tovin_core.h"
#include "sdk_infra/patch/assets_update_handler.h"
#include "sdk_infra/timers/executors.h"

namespace ostrel::sdk {

/// Decides when the facade's operations run, and announces each as it does.
class TovinSdkBaseImpl {
 public:
  using Work = Callback<void()>;

  /// Tracks the analytics step of an operation that has one, once analytics have started.
  static void SendStepOf(std::string_view operation);
  /// Logs the operation's name, and sends its step code.
  static void Announce(std::string_view operation);
  /// Announces it and does the work: at once, or 3 s after the call of that name before it.
  void RunSerially(const std::string& operation, const Work& work);
  /// In the next frame, unless a later call of that name replaces it.
  void RunDebounced(const std::string& operation, const Work& work);

 private:
  TextMap<Ref<sdk_infra::SerialExecute>> _methodExecutors;
  TextMap<Ref<sdk_infra::Debounce>> _methodDebounceExecutors;
};

/// The core and the services behind TovinSDK, and what only the SDK itself asks of them.
class TovinSDKImpl final : public TovinSdkBaseImpl {
 public:
  static TovinSDKImpl& Instance();

  /// Whether the channel's id is below 100. An error before there is a channel.
  static bool IsTestChannel() { return sdk::IsTestChannel(*Instance().Channel()); }
  /// The role in the JSON text; "ReportType" is read only for a report.
  static Ref<sdk_infra::TovinRoleInfo> EncodeRoleInfo(std::string_view jsonData, bool isReport);

  void Init(bool isDebug, const std::string& initUrl);
  Ref<IChannel> Channel() const { return _tovinCore->GetChannelSDK(); }
  void SetTovinSDK(Ref<IChannel> channel) { _tovinCore->SetChannelSDK(std::move(channel)); }
  OptionalText GetTovinSDKParam(const std::string& key) const;
  void ClearCache2();
  /// Reads the operation mark, which goes along with analytics events, from the packed files.
  void InitOperation();

 private:
  friend class TovinSDK;

  const Ref<ITovinCore> _tovinCore = New<TovinCore>();
  // Empty until Init.
  Ref<IUserAuth> _userAuth;
  Ref<sdk_infra::IAssetsUpdate> _assetsUpdate;
  Ref<IServerInfo> _serverInfo;
  Ref<IGameService> _gameService;
  Ref<IPayment> _payment;
  Ref<ITovinConfiguration> _tovinConfiguration;
};

}  // namespace ostrel::sdk
