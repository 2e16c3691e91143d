#pragma once

#include "sdk/channels/channel.h"
#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk {

class IUserAuth {
 public:
  virtual ~IUserAuth() = default;

  /// With the stored token where that is allowed, else through the channel. Answers 111 or 112.
  virtual void LoginChannel() = 0;
  /// Answers 2401 or 2402.
  virtual void UnbindCharacter(const std::string& serverId, const std::string& roleId,
                               const std::string& serverPath) = 0;
  virtual bool Logout() = 0;
  virtual bool SwitchLogin() = 0;
};

/// Turns a channel login into an SDK login: it catches the channel's 111, exchanges its data for
/// the SDK's user id and token, runs the real-name and anti-addiction checks, and only then lets
/// the game see 111.
class UserAuthHandler final : public Object, public IUserAuth {
 public:
  /// The channel may be absent.
  explicit UserAuthHandler(Ref<IChannel> channel);

  void LoginChannel() override;
  void UnbindCharacter(const std::string& serverId, const std::string& roleId,
                       const std::string& serverPath) override;
  bool Logout() override { return channel_ && channel_->Logout(); }
  bool SwitchLogin() override { return channel_ && channel_->SwitchLogin(); }

 private:
  enum class Credentials { ChannelData, StoredToken };
  /// The one further attempt that a login gets when it fails while a token is stored.
  enum class Retry { Unused, Requested, Running };

  sdk_infra::TovinListenerHandler::Interception UserAuthInterceptor(int code,
                                                                    const std::string& data);
  bool AbsorbFailure();
  void StartLogin();
  bool CheckAutoLogin();
  void AutoLogin();
  void FallBackToChannel(std::string_view reason);
  void GetTovinSDKUidAndToken(std::string data);
  void OnChannelLoginSuc(const std::string& reply, Credentials credentials);
  static void OnChannelLoginFail(const std::string& error);
  void CheckRealName(const Json& data, Credentials credentials);
  void OpenRealNamePanel(const Json& info, Credentials credentials);
  static void DealFCM(const Json& data);

  const Ref<IChannel> channel_;
  /// For repeating the server login after the real-name verification.
  std::string cacheLoginData;
  Retry retry_ = Retry::Unused;
};

}  // namespace ostrel::sdk
