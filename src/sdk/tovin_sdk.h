#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/ordered_map.h"
#include "base/text.h"
#include "sdk/services/currency.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/records.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk {

/// What the game calls of the publisher SDK. Scripts call these by name, so names and parameter
/// types are a contract. Nearly all answer later, with a result; docs/sdk.md lists the codes.
///
/// Requests of one kind are sent 3 s apart and never dropped. LoginChannel and Pay run in the next
/// frame, and the last call of each wins. Before Init, what needs a service does nothing.
class TovinSDK {
  OSTREL_STATIC_CLASS(TovinSDK, "TovinSpace")

 public:
  using Texts = std::vector<std::string>;
  using Language = sdk_infra::TovinLangEnum;
  using UserInfo = std::optional<OrderedMap<std::string, std::string>>;

  static inline bool IsDebug = false;

  /// Comes before Init: without a listener the SDK does not start.
  static void SetListener(const Ref<sdk_infra::TovinSDKListener>& listener);
  /// With an empty `initUrl` the channel says where the service addresses come from.
  static void Init(bool isDebug, const std::string& initUrl);
  static void GetInitExtraData();

  static void GetHotUpdateInfo();
  static void StartHotUpdate();
  static void GetHotUpdateInfo2();
  static void StartHotUpdate2();
  static void GetGameResUpdataInfo(const OptionalText& version);
  static void StartDownloadGameRes();
  static void ClearCache();
  // These three create their folder, and work before Init.
  static std::string GetHotCacheDir();
  static std::string GetHotCacheDir2();
  static std::string GetGameResCacheDir();

  static void LoginChannel();
  static void Logout();
  /// Whether the channel has taken it over.
  static bool SwitchLogin();
  /// False when the game has to offer an exit of its own, such as ShowExitDialog.
  static bool Exit();
  static void ShowExitDialog();
  static void DeleteAccount();

  static void GetRecentServerAndRole();
  static void GetServerList(bool getRoleInfo);
  static void GetServer(const OptionalText& serverId, const Texts& otherIds);
  static void GetServerCharNum(const Texts& serverIds);
  static void LoginServer(const OptionalText& serverId);
  static void UnbindCharacter(const OptionalText& serverId, const OptionalText& roleId,
                              const OptionalText& serverPath);
  static void GetGameNotices(Language langCode);
  static void GetGameNotices(const std::string& langCode);

  static void GetProductList(Language langEnum);
  static void GetProductList(Language langEnum, TovinCurrencyEnum currencyEnum);
  static void GetProductList(const std::string& langCode,
                             const OptionalText& currencyCode = std::nullopt);

  // A JSON form that lacks a key or an integer is an error, and nothing is sent.
  static void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo);
  static void Pay(const std::string& jsonData);
  static void ReportRoleInfo(const sdk_infra::TovinRoleInfo& roleInfo);
  static void ReportRoleInfo(const std::string& jsonData);

  static void GetAppInfo();
  static void SetLanguage(Language langEnum);
  static void SetLanguage(const std::string& language);
  static std::string GetLanguage();
  // These three are absent before Init.
  static UserInfo GetUserInfo();
  static OptionalText GetChannelId();
  static OptionalText GetSubChannelId();

  /// A function of the channel's own; `dictionary` is an object or null.
  static OptionalText ExtendFunc(const OptionalText& funcName, const Json& dictionary);
  /// {"funcName": name, "data": the text of a JSON object}. Other text is logged and gives none.
  static OptionalText ExtendFuncWithJson(const std::string& extendData);
};

}  // namespace ostrel::sdk
