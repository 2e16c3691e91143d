#pragma once

#include <string_view>

namespace ostrel::sdk_infra {

// clang-format off
#define OSTREL_SDK_CODES(X) \
  X(Init_Suc, 101) \
  X(Init_Fail, 102) \
  X(Init_Suc_To_Game, 103) \
  X(Login_Suc, 111) \
  X(Login_Fail, 112) \
  X(Login_Suc_To_Game, 113) \
  X(Pay_Suc, 121) \
  X(Pay_Fail, 122) \
  X(Real_Name_Suc, 131) \
  X(Real_Name_Fail, 132) \
  X(Exit_Suc, 141) \
  X(Exit_Fail, 142) \
  X(Extend_Fuc_Suc, 151) \
  X(Extend_Fuc_Fail, 152) \
  X(Logout_Suc, 161) \
  X(Logout_Fail, 162) \
  X(Switch_Account_Suc, 171) \
  X(Switch_Account_Fail, 172) \
  X(Get_Notch_Suc, 700) \
  X(Get_Hot_Update_Info_Suc, 1001) \
  X(Get_Hot_Update_Info_Fail, 1002) \
  X(Get_Hot_Update_Download_List_Fail, 1003) \
  X(Hot_Update_Suc, 1101) \
  X(Hot_Update_Ing, 1102) \
  X(Hot_Update_Fail, 1103) \
  X(Force_Update_Find, 1111) \
  X(Force_Update_End, 1112) \
  X(Get_Server_List_Suc, 1201) \
  X(Get_Server_List_Fail, 1202) \
  X(Get_Game_Notices_Suc, 1301) \
  X(Get_Game_Notices_Fail, 1302) \
  X(Login_Game_Server_Suc, 1401) \
  X(Login_Game_Server_Fail, 1402) \
  X(Get_Product_List_Suc, 1501) \
  X(Get_Product_List_Fail, 1502) \
  X(Get_Product_List_To_Native, 1503) \
  X(Report_Game_Role_Info_Suc, 1601) \
  X(Report_Game_Role_Info_Fail, 1602) \
  X(Get_App_Info_Suc, 1701) \
  X(Get_App_Info_Fail, 1702) \
  X(Get_Game_Res_Info_Suc, 1801) \
  X(Get_Game_Res_Info_Fail, 1802) \
  X(Game_Res_Download_Suc, 1901) \
  X(Game_Res_Downloading, 1902) \
  X(Game_Res_Download_Fail, 1903) \
  X(Refresh_Server_Info_Suc, 2001) \
  X(Refresh_Server_Info_Fail, 2002) \
  X(Game_Res_Unzip_Suc, 2101) \
  X(Game_Res_Unzip_Start, 2102) \
  X(Game_Res_Unzip_Fail, 2103) \
  X(Game_Res_Unzip_Ing, 2104) \
  X(Get_Init_Extra_Data_Suc, 2201) \
  X(Get_Init_Extra_Data_Fail, 2202) \
  X(Get_Recent_Server_And_Role_Suc, 2301) \
  X(Get_Recent_Server_And_Role_Fail, 2302) \
  X(Unbind_Char_Suc, 2401) \
  X(Unbind_Char_Fail, 2402) \
  X(Get_CharNum_Of_Server_Suc, 2501) \
  X(Get_CharNum_Of_Server_Fail, 2502) \
  X(Delete_Account_Suc, 2601) \
  X(Delete_Account_Fail, 2602) \
  X(Net_Type_Change, 5001)
// clang-format on

/// The codes of the SDK's results. The game never sees 103 and 113: they become 101 and 111.
struct TovinSDKCode {
#define OSTREL_SDK_CODE(name, code) static constexpr int name = code;
  OSTREL_SDK_CODES(OSTREL_SDK_CODE)
#undef OSTREL_SDK_CODE

  /// The name of the code's constant, or the empty text.
  static constexpr std::string_view NameOf(int wanted) {
#define OSTREL_SDK_CODE(name, code) \
  if (wanted == (code)) return #name;
    OSTREL_SDK_CODES(OSTREL_SDK_CODE)
#undef OSTREL_SDK_CODE
    return {};
  }
};

#undef OSTREL_SDK_CODES

}  // namespace ostrel::sdk_infra
