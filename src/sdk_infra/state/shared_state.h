#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/ordered_map.h"
#include "reflect/value.h"
#include "sdk_infra/state/records.h"

// What every layer of the SDK reads. Main thread only.
namespace ostrel::sdk_infra {

/// The addresses of the services; empty until the start handshake fills them.
struct TovinSDKUrls {
  static inline std::string Init_Url, Center_Domain, Role_Domain;
  static inline std::string Login_Channel_Url, Auto_Login_Url, Get_Hotupdate_Info_Url,
      Get_Server_List_Url, Get_Server_Status_Url, Get_Char_Num_Of_Server_Url, Login_Game_Server_Url,
      Create_Order_Url, Pay_Callback_Url, Get_Product_List_Url, Get_Maintenance_Notice_Url,
      Channel_Extra_Url, Delete_Account_Url;
  static inline std::string Get_User_Info_Url, Get_Lately_Login_Url, Report_Role_Info_Url,
      Report_User_Login_Url, Unbind_Char_Url;
  /// These come only from replies.
  static inline std::string SY_Login_Url, Real_Name_URL, Query_Real_Name_Status_URL;

  /// Makes the others from the two domains.
  static void GenerateUrls(std::string_view channelId, std::string_view systemTag);
};

/// The session of the player, and a few replies.
struct TovinSDKCache {
  static inline std::string channel_id = "-1";
  static inline std::string tovin_uid, channel_uid, tovin_token, login_token;
  static inline std::string login_token_cache_key = "auto_login_token";
  static inline std::string auto_login_switch = "isAutoLogin";
  static inline int realname_switch = 0;
  static inline int fangchenmi_flag = 4;
  static inline std::string crc, gid, first_server_id, server_id;
  static inline Ref<TovinRoleInfo> roleInfo;
  static inline std::string Product_List, server_list, cps, GameExtraData;
  static inline OrderedMap<std::string, Value> datas;

  static void ClearUserInfoCache();
  static bool IsChannelLogin();
  /// From `server_list`; empty when no entry has that text as its "server_id".
  static std::string GetGameServerId(std::string_view serverId);

  static void CacheData(std::string_view key, Value value) { datas.Set(key, std::move(value)); }
  template <class T>
  static T GetData(std::string_view key) {
    return datas.At(key).As<T>();
  }
};

struct TovinGlobal {
  static inline std::string systemTag = "pc";

  /// The servers know no other tag, so it is "android" on every platform.
  static void Init() { systemTag = "android"; }
  static const std::string& GetSysTemTag() { return systemTag; }
  static std::string GetTovinSDKVersion() { return "0.1.13"; }
};

/// Build settings. The start-up overwrites some from the launch scene's SDK record.
struct TovinConfig {
  static inline std::string domain = "http://127.0.0.1:8080";
  static inline std::string channelId = "1";
  static inline bool isLandscape = true;
  static inline bool inHouse = false;
  static inline std::string WX_APP_ID;
  static inline std::string role_domain = "http://127.0.0.1:8080";
  static inline std::string Track_AppId;
  static inline std::string mini_game_version = "1.0.0";
  /// Signs the real-name requests. The server's side supplies the real one.
  static inline std::string realNameSignKey = "OstrelDevSignKey001";

  // The SDK itself reads none of these three.
  struct WX {
    static inline int ENV = 1;
    static inline std::string IOS_PAY_APP_ID, IOS_PAY_URL, WX_PAY_ZONE_ID, WX_PAY_OFFER_ID;
  };
  struct Attribution {
    static inline bool enabled = false;
    static inline std::string appKey;
  };
  struct TXAD {
    static inline bool enabled = false;
    static inline std::string apiAddress, token;
    static inline int64_t actionSetId = 0;
  };
};

struct TovinInitConfig {
  std::string appId;
  std::string appKey;
  bool isDebug = false;
};

/// The envelope of every service's reply.
struct TovinNetworkBean {
  int Status = 0;
  std::string Msg;
  /// An object, or null.
  Json Data;

  /// Never fails: what is no envelope is logged, and gives status 0 and an empty object.
  static TovinNetworkBean Parse(std::string_view text);

  bool IsSuccess() const { return Status == 1; }
  int GetStatus() const { return Status; }
  const std::string& GetMsg() const { return Msg; }
  const Json& GetData() const { return Data; }
};

}  // namespace ostrel::sdk_infra
