#include "sdk_infra/state/shared_state.h"

#include "base/number.h"
#include "sdk_infra/log.h"

namespace ostrel::sdk_infra {

void TovinSDKUrls::GenerateUrls(std::string_view channelId, std::string_view systemTag) {
  const auto center = [&](std::string_view service) {
    return fmt::format("{}/api/p{}/{}/o_system/{}", TrimEnd(Center_Domain, "/"), channelId, service,
                       systemTag);
  };
  Login_Channel_Url = center("login_three");
  Auto_Login_Url = center("auto_login");
  Get_Hotupdate_Info_Url = center("dynamic_update");
  Get_Server_List_Url = center("server_list");
  Get_Server_Status_Url = center("server");
  Get_Char_Num_Of_Server_Url = center("server_user_num");
  Login_Game_Server_Url = center("login");
  Create_Order_Url = center("create_order");
  Pay_Callback_Url = center("payback");
  Get_Product_List_Url = center("goods_list");
  Get_Maintenance_Notice_Url = center("notice_list");
  Channel_Extra_Url = center("channel_extra");
  Delete_Account_Url = center("delete_account");

  const std::string role(TrimEnd(Role_Domain, "/"));
  Get_User_Info_Url = role + "/roles/role/info";
  Get_Lately_Login_Url = role + "/roles/role/lately";
  Report_Role_Info_Url = role + "/roles/report/role_info";
  Report_User_Login_Url = role + "/roles/report/login";
  Unbind_Char_Url = role + "/roles/role/unbind_role";
}

void TovinSDKCache::ClearUserInfoCache() {
  for (std::string* text : {&tovin_uid, &channel_uid, &server_id, &Product_List, &tovin_token,
                            &first_server_id, &GameExtraData}) {
    text->clear();
  }
  roleInfo = nullptr;
}

bool TovinSDKCache::IsChannelLogin() { return !IsBlank(channel_uid) && !IsBlank(tovin_uid); }

std::string TovinSDKCache::GetGameServerId(std::string_view serverId) {
  try {
    const Json reply = Json::Parse(server_list);
    for (const Json& server : reply.At("server_list").Items()) {
      if (server.At("server_id") == Json(serverId)) return server.At("game_server_id").Text();
    }
  } catch (const std::exception& error) {
    SdkLog::e("解析game_server_id时出错");
    SdkLog::e(error);
  }
  return {};
}

TovinNetworkBean TovinNetworkBean::Parse(std::string_view text) {
  try {
    Json reply = Json::Parse(text);
    TovinNetworkBean bean{base::Parse<int>(reply.At("status").Text()), reply.At("msg").Text(), {}};
    if (reply.At("data").IsObject()) bean.Data = std::move(*reply.Find("data"));
    return bean;
  } catch (const std::exception& error) {
    SdkLog::e(MaskSecrets(error.what()));
    return {0, "数据解析错误", Json::Object()};
  }
}

}  // namespace ostrel::sdk_infra
