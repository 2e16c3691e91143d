/*
 * Offers the SDK to the game as static calls, each of which passes its work to a service held by
 * TovinSDKImpl. Some calls wait their turn in a serial queue, login and payment go through
 * RunDebounced, and the rest run at once, many of them announced first. Queued calls return
 * nothing; their outcome comes later as a code and a text to the listener, which should therefore
 * be set before Init. Arguments are checked before work is queued, and a queued call whose service
 * is absent is dropped without a result.
 */
#include "sdk/tovin_sdk.h"

#include "reflect/type_builder.h"
#include "sdk/services/requests.h"
#include "sdk/tovin_sdk_impl.h"
#include "sdk_infra/log.h"
#include "sdk_infra/patch/patch_folder.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

TovinSDKImpl& Impl() { return TovinSDKImpl::Instance(); }

/// The service is looked at when the call's turn comes; `slot` lives as long as the process.
template <class Service, class Work>
void Queue(const std::string& operation, const Ref<Service>& slot, Work work) {
  // The slot is captured by reference and the work by copy. The work may run after the caller has
  // returned, so it has to own its arguments, which is why the callers below capture theirs by
  // value.
  Impl().RunSerially(operation, [&slot, work] {
    if (slot) work(*slot);
  });
}

const std::string& CodeOf(TovinLangEnum language) {
  return TovinLangCode::GetLangCodeMap().At(language);
}

// Only writes a warning: an unknown language or currency is still passed on to the service. A
// missing currency is allowed and not checked.
void WarnIfUndefined(const std::string& language, const OptionalText& currency = std::nullopt) {
  if (!TovinLangCode::IsValid(language, true)) {
    SdkLog::w("传入了未预定义的语言类型(" + language + ")，请确认接入是否正确！");
  }
  if (currency && !TovinCurrencyCode::IsValid(currency, true)) {
    SdkLog::w("传入了未预定义的币种类型(" + *currency + ")，请确认接入是否正确！");
  }
}

}  // namespace

void TovinSDK::SetListener(const Ref<TovinSDKListener>& listener) {
  // An invalid listener is turned away here, and the one set earlier stays in place.
  if (TovinUtils::IsInvalid("SetListener", 0, "listener", Value::OfObject(listener.Owner())))
    return;
  TovinListenerHandler::Instance().SetListener(listener, false);
}

void TovinSDK::Init(bool isDebug, const std::string& initUrl) {
  // Set first, so that whatever runs during start-up already sees the right value.
  IsDebug = isDebug;
  Impl().Init(isDebug, initUrl);
}

void TovinSDK::GetInitExtraData() {
  Queue("GetInitExtraData", Impl()._tovinCore, [](ITovinCore& core) { core.GetInitExtraData(); });
}

void TovinSDK::GetHotUpdateInfo() {
  Queue("GetHotUpdateInfo", Impl()._assetsUpdate, [](IAssetsUpdate& update) {
    // The address is read when the call's turn comes, not when it is queued, so a table filled in
    // the meantime is used.
    update.GetHotUpdateInfo(TovinSDKUrls::Get_Hotupdate_Info_Url);
  });
}

void TovinSDK::StartHotUpdate() {
  // Not queued: the download step starts at once, even while queued calls are waiting.
  // StartHotUpdate2 and StartDownloadGameRes work the same way.
  Impl().Announce("StartHotUpdate");
  if (const auto& update = Impl()._assetsUpdate) update->StartHotUpdate();
}

void TovinSDK::GetHotUpdateInfo2() {
  Queue("GetHotUpdateInfo2", Impl()._assetsUpdate, [](IAssetsUpdate& update) {
    update.GetHotUpdateInfo2(TovinSDKUrls::Get_Hotupdate_Info_Url);
  });
}

void TovinSDK::StartHotUpdate2() {
  Impl().Announce("StartHotUpdate2");
  if (const auto& update = Impl()._assetsUpdate) update->StartHotUpdate2();
}

void TovinSDK::GetGameResUpdataInfo(const OptionalText& version) {
  constexpr auto kName = "GetGameResUpdataInfo";
  // Has to turn away a missing version, because the queued work takes the value out of the
  // optional without looking again.
  if (TovinUtils::IsInvalid(kName, TovinSDKCode::Get_Game_Res_Info_Fail, "version", version))
    return;
  Queue(kName, Impl()._assetsUpdate, [version](IAssetsUpdate& update) {
    update.GetGameResUpdataInfo(TovinSDKUrls::Get_Hotupdate_Info_Url, *version);
  });
}

void TovinSDK::StartDownloadGameRes() {
  Impl().Announce("StartDownloadGameRes");
  if (const auto& update = Impl()._assetsUpdate) update->StartDownloadGameRes();
}

void TovinSDK::ClearCache() {
  // Neither queued nor announced, so it can run between the steps of an update.
  if (const auto& update = Impl()._assetsUpdate) update->ClearCache();
}

// The three flows share one folder.
std::string TovinSDK::GetHotCacheDir() { return PatchFolder::GetCacheDir(); }
std::string TovinSDK::GetHotCacheDir2() { return PatchFolder::GetCacheDir(); }
std::string TovinSDK::GetGameResCacheDir() { return PatchFolder::GetCacheDir(); }

void TovinSDK::LoginChannel() {
  Impl().RunDebounced("LoginChannel", [] {
    SdkLog::i("Login");
    // Sent before the login itself, and also when there is no login service.
    TovinSDKImpl::SendStepOf("LoginChannel");
    if (const auto& auth = Impl()._userAuth) auth->LoginChannel();
  });
}

void TovinSDK::Logout() {
  Impl().Announce("Logout");
  const auto& auth = Impl()._userAuth;
  // If the service returns false, the success result is sent from here. If it returns true, or
  // there is no service, this method sends nothing.
  if (auth && !auth->Logout()) SendResult(TovinSDKCode::Logout_Suc, "LOGOUT_SUC");
}

bool TovinSDK::SwitchLogin() {
  Impl().Announce("SwitchLogin");
  // False also means that there is no login service, so the result alone does not tell a refusal
  // from a call made too early.
  return Impl()._userAuth && Impl()._userAuth->SwitchLogin();
}

bool TovinSDK::Exit() {
  Impl().Announce("Exit");
  // The channel is tested first because the core passes Exit straight on to it without a test of
  // its own.
  return Impl().Channel() && Impl()._tovinCore->Exit();
}

void TovinSDK::ShowExitDialog() { Impl()._tovinCore->ShowExitDialog(); }

void TovinSDK::DeleteAccount() {
  if (const auto& configuration = Impl()._tovinConfiguration) configuration->DeleteAccount();
}

void TovinSDK::GetRecentServerAndRole() {
  Queue("GetRecentServerAndRole", Impl()._serverInfo,
        [](IServerInfo& servers) { servers.GetRecentServerAndRole(); });
}

void TovinSDK::GetServerList(bool getRoleInfo) {
  Queue("GetServerList", Impl()._serverInfo,
        [getRoleInfo](IServerInfo& servers) { servers.GetServerList(getRoleInfo); });
}

void TovinSDK::GetServer(const OptionalText& serverId, const Texts& otherIds) {
  constexpr auto kName = "GetServer";
  constexpr int kFailure = TovinSDKCode::Refresh_Server_Info_Fail;
  // The checks stop at the first bad argument, so one call gives at most one failure, and nothing
  // is queued.
  if (TovinUtils::IsInvalid(kName, kFailure, "serverId", serverId) ||
      TovinUtils::IsInvalid(kName, kFailure, "otherIds", otherIds)) {
    return;
  }
  // Both arguments are copied into the work, so the caller may change or drop its list right after
  // the call.
  Queue(kName, Impl()._serverInfo,
        [serverId, otherIds](IServerInfo& servers) { servers.GetServer(*serverId, otherIds); });
}

void TovinSDK::GetServerCharNum(const Texts& serverIds) {
  // Announced under another name than the method's, which matters when searching the log. It also
  // comes before the check, so a rejected call is announced too.
  Impl().Announce("getCharNumOfServer");
  constexpr int kFailure = TovinSDKCode::Get_CharNum_Of_Server_Fail;
  if (TovinUtils::IsInvalid("GetServerCharNum", kFailure, "serverIds", serverIds)) return;
  if (const auto& servers = Impl()._serverInfo) servers->GetServerCharNum(serverIds);
}

void TovinSDK::LoginServer(const OptionalText& serverId) {
  constexpr auto kName = "LoginServer";
  constexpr int kFailure = TovinSDKCode::Login_Game_Server_Fail;
  if (TovinUtils::IsInvalid(kName, kFailure, "serverId", serverId)) return;
  Queue(kName, Impl()._gameService, [serverId](IGameService& game) {
    // The channel's extension is fetched when the login runs, so it reflects the channel's state
    // then and not at the time of the call. A channel must be set by that time.
    game.LoginServer(*serverId, Impl().Channel()->GetSDKExtension());
  });
}

void TovinSDK::UnbindCharacter(const OptionalText& serverId, const OptionalText& roleId,
                               const OptionalText& serverPath) {
  constexpr auto kName = "UnbindCharacter";
  constexpr int kFailure = TovinSDKCode::Unbind_Char_Fail;
  if (TovinUtils::IsInvalid(kName, kFailure, "serverId", serverId) ||
      TovinUtils::IsInvalid(kName, kFailure, "roleId", roleId) ||
      TovinUtils::IsInvalid(kName, kFailure, "serverPath", serverPath)) {
    return;
  }
  Queue(kName, Impl()._userAuth,
        [=](IUserAuth& auth) { auth.UnbindCharacter(*serverId, *roleId, *serverPath); });
}

// The forms that take an enum look up its code and go on to the text form, so both kinds share one
// path, with its queueing and warning.
void TovinSDK::GetGameNotices(Language langCode) { GetGameNotices(CodeOf(langCode)); }

void TovinSDK::GetGameNotices(const std::string& langCode) {
  Queue("GetGameNotices", Impl()._gameService, [langCode](IGameService& game) {
    // Runs inside the queued work, so the warning appears in the log next to the call it belongs
    // to.
    WarnIfUndefined(langCode);
    game.GetGameNotices(langCode);
  });
}

void TovinSDK::GetProductList(Language langEnum) { GetProductList(CodeOf(langEnum)); }

void TovinSDK::GetProductList(Language langEnum, TovinCurrencyEnum currencyEnum) {
  GetProductList(CodeOf(langEnum), TovinCurrencyCode::GetCurrencyCodeMap().At(currencyEnum));
}

void TovinSDK::GetProductList(const std::string& langCode, const OptionalText& currencyCode) {
  Queue("GetProductList", Impl()._payment, [langCode, currencyCode](IPayment& payment) {
    WarnIfUndefined(langCode, currencyCode);
    // A missing currency reaches the service as missing; no default is filled in here.
    payment.GetProductList(langCode, currencyCode);
  });
}

void TovinSDK::Pay(const Ref<TovinPayInfo>& payInfo) {
  // Capturing the Ref keeps the purchase alive but does not copy it, so changes the caller makes
  // before the work runs are seen. It must not be null: its Id is read for the log before the
  // service is looked at.
  Impl().RunDebounced("Pay", [payInfo] {
    SdkLog::i("Pay " + payInfo->Id.value_or(""));
    if (const auto& payment = Impl()._payment) payment->Pay(payInfo);
  });
}

void TovinSDK::Pay(const std::string& jsonData) {
  // Parsing is finished before the debounced call starts, so an Error thrown by bad input reaches
  // the caller and no payment is begun.
  const Json fields = ParseObject(jsonData);
  const auto purchase = New<TovinPayInfo>();
  purchase->Id = fields.At("Id").Text();
  // This form has no quantity member; it always buys one.
  purchase->BuyNum = 1;
  purchase->CoinNum = IntegerAt(fields, "CoinNum");
  purchase->CpExtra = fields.At("CpExtra").Text();
  purchase->CpOrderId = fields.At("CpOrderId").Text();
  // "RoleInfo" is itself a text with JSON inside, not a nested object, so the sender has to encode
  // it separately and escape its quotes.
  purchase->RoleInfo = TovinSDKImpl::EncodeRoleInfo(fields.At("RoleInfo").Text(), false);
  Pay(purchase);
}

void TovinSDK::ReportRoleInfo(const TovinRoleInfo& roleInfo) {
  Impl().Announce("ReportRoleInfo");
  // The service and the channel are told independently, so the absence of one does not keep the
  // other from its report.
  if (const auto& game = Impl()._gameService) game->ReportRoleInfo(roleInfo);
  if (const auto channel = Impl().Channel()) channel->ReportRoleInfoToChannel(roleInfo);
}

void TovinSDK::ReportRoleInfo(const std::string& jsonData) {
  // The decoded object is a temporary that lives until this call returns. A receiver that needs it
  // for longer has to copy it.
  ReportRoleInfo(*TovinSDKImpl::EncodeRoleInfo(jsonData, true));
}

void TovinSDK::GetAppInfo() {
  Impl().Announce("GetAppInfo");
  if (const auto& configuration = Impl()._tovinConfiguration) configuration->GetAppInfo();
}

void TovinSDK::SetLanguage(Language langEnum) { SetLanguage(CodeOf(langEnum)); }

void TovinSDK::SetLanguage(const std::string& language) {
  if (const auto& configuration = Impl()._tovinConfiguration) configuration->SetLanguage(language);
}

// Asks the localization manager and not the configuration service, so it has an answer even
// without that service.
std::string TovinSDK::GetLanguage() { return TovinLocalizationManager::GetLanguage(); }

TovinSDK::UserInfo TovinSDK::GetUserInfo() {
  const auto& configuration = Impl()._tovinConfiguration;
  // No service gives an empty result, so callers have to test for one before they use it.
  return configuration ? UserInfo(configuration->GetUserInfo()) : std::nullopt;
}

OptionalText TovinSDK::GetChannelId() {
  const auto& configuration = Impl()._tovinConfiguration;
  // The channel is dereferenced as soon as the configuration service exists, so the two have to be
  // set up together. GetSubChannelId relies on the same.
  return configuration ? configuration->GetChannelId(*Impl().Channel()) : std::nullopt;
}

OptionalText TovinSDK::GetSubChannelId() {
  const auto& configuration = Impl()._tovinConfiguration;
  return configuration ? configuration->GetSubChannelId(*Impl().Channel()) : std::nullopt;
}

OptionalText TovinSDK::ExtendFunc(const OptionalText& funcName, const Json& dictionary) {
  SdkLog::i("ExtendFuc:" + funcName.value_or(""));
  if (TovinUtils::IsInvalid("ExtendFunc", TovinSDKCode::Extend_Fuc_Fail, "funcName", funcName)) {
    // The two failures look different to the caller: an invalid name gives an empty JSON object,
    // and a missing channel gives no text at all.
    return "{}";
  }
  return Impl().Channel() ? Impl()._tovinCore->ExtendFuc(*funcName, dictionary) : std::nullopt;
}

OptionalText TovinSDK::ExtendFuncWithJson(const std::string& extendData) {
  // The raw text is masked before it is logged, since its members may hold secrets.
  SdkLog::i("ExtendFuc:" + MaskSecrets(extendData));
  std::string funcName;
  // Stays null if the call has no "data". TovinCore turns a null dictionary into an empty object
  // before the channel sees it.
  Json dictionary;
  try {
    const Json call = ParseObject(extendData);
    funcName = TovinUtils::GetValueFromDic(call, "funcName");
    // "data" is a text with JSON inside, as in {"funcName":"f","data":"{\"a\":\"1\"}"}, which
    // calls f with the member a set to "1".
    if (const Json* data = call.Find("data")) dictionary = ParseTextMembers(data->Text());
  } catch (const Error& error) {
    // Bad input is logged and answered with an empty optional; no failure code is sent from here.
    SdkLog::e("调用 ExtendFuc 解析参数出错！请检查传入参数是否正确！");
    SdkLog::e(error);
    return std::nullopt;
  }
  return ExtendFunc(funcName, dictionary);
}

// For the calls by name. ExtendFunc and ReportRoleInfo have forms of their own in the bridge.
void TovinSDK::Describe(TypeBuilder<TovinSDK>& type) {
  using Text = const std::string&;
  // Callers find a method by the text given here, so a renamed C++ method has to keep its text.
  // Several entries share one name on purpose, one for each set of parameters, and Overload picks
  // the function meant, since the bare name would be ambiguous.
  type.Hidden()
      .StaticMethod("Init", &Init)
      .StaticMethod("GetInitExtraData", &GetInitExtraData)
      .StaticMethod("GetHotUpdateInfo", &GetHotUpdateInfo)
      .StaticMethod("StartHotUpdate", &StartHotUpdate)
      .StaticMethod("GetHotUpdateInfo2", &GetHotUpdateInfo2)
      .StaticMethod("StartHotUpdate2", &StartHotUpdate2)
      .StaticMethod("GetGameResUpdataInfo", &GetGameResUpdataInfo)
      .StaticMethod("StartDownloadGameRes", &StartDownloadGameRes)
      .StaticMethod("ClearCache", &ClearCache)
      .StaticMethod("GetHotCacheDir", &GetHotCacheDir)
      .StaticMethod("GetHotCacheDir2", &GetHotCacheDir2)
      .StaticMethod("GetGameResCacheDir", &GetGameResCacheDir)
      .StaticMethod("LoginChannel", &LoginChannel)
      .StaticMethod("Logout", &Logout)
      .StaticMethod("SwitchLogin", &SwitchLogin)
      .StaticMethod("Exit", &Exit)
      .StaticMethod("ShowExitDialog", &ShowExitDialog)
      .StaticMethod("DeleteAccount", &DeleteAccount)
      .StaticMethod("GetRecentServerAndRole", &GetRecentServerAndRole)
      .StaticMethod("GetServerList", &GetServerList)
      .StaticMethod("GetServer", &GetServer)
      .StaticMethod("GetServerCharNum", &GetServerCharNum)
      .StaticMethod("LoginServer", &LoginServer)
      .StaticMethod("UnbindCharacter", &UnbindCharacter)
      .StaticMethod("GetGameNotices", Overload<Language>(&GetGameNotices))
      .StaticMethod("GetGameNotices", Overload<Text>(&GetGameNotices))
      .StaticMethod("GetProductList", Overload<Language>(&GetProductList))
      .StaticMethod("GetProductList", Overload<Language, TovinCurrencyEnum>(&GetProductList))
      .StaticMethod("GetProductList", Overload<Text, const OptionalText&>(&GetProductList))
      .Defaults(nullptr)
      .StaticMethod("Pay", Overload<const Ref<TovinPayInfo>&>(&Pay))
      .StaticMethod("Pay", Overload<Text>(&Pay))
      .StaticMethod("GetAppInfo", &GetAppInfo)
      .StaticMethod("SetLanguage", Overload<Language>(&SetLanguage))
      .StaticMethod("SetLanguage", Overload<Text>(&SetLanguage))
      .StaticMethod("GetLanguage", &GetLanguage)
      .StaticMethod("GetUserInfo", &GetUserInfo)
      .StaticMethod("GetChannelId", &GetChannelId)
      .StaticMethod("GetSubChannelId", &GetSubChannelId)
      .StaticMethod("ExtendFuncWithJson", &ExtendFuncWithJson);
}

}  // namespace ostrel::sdk
