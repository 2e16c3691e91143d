/*
 * Names the rows of the SDK's text table, so that code refers to a text by a constant instead of a
 * loose string. Each value repeats the name of its constant, and it is a key, not a text to show.
 * TovinLocalizationManager::GetLocalText turns the key into the text of the loaded language, and
 * returns the key itself when the table has no such row. A key added here without a row in the
 * table therefore appears on screen as its bare name.
 */
#pragma once

namespace ostrel::sdk_infra {

/// The keys of the SDK's text table. Games rely on the misspellings.
struct TovinTextCode {
  static constexpr const char* NET_ERROR = "NET_ERROR";
  // The spelling is part of the value too. Changing the value without the table's row makes the
  // lookup miss, and the key is shown instead of the text.
  static constexpr const char* CONGIF_FILE_DOWNLOAD_ERROR = "CONGIF_FILE_DOWNLOAD_ERROR";
  static constexpr const char* INPUT_CORRECT_ID = "INPUT_CORRECT_ID";
  static constexpr const char* REAL_NAME_TITLE = "REAL_NAME_TITLE";
  static constexpr const char* REAL_NAME_NAME_HINT = "REAL_NAME_NAME_HINT";
  static constexpr const char* REAL_NAME_ID_HINT = "REAL_NAME_ID_HINT";
  static constexpr const char* REAL_NAME_SUBMIT = "REAL_NAME_SUBMIT";
  static constexpr const char* REAL_NAME_TIPS = "REAL_NAME_TIPS";
  // A key separate from REAL_NAME_FAIL further down; each looks up a row of its own.
  static constexpr const char* REAL_NAME_FAIL_CHECK = "REAL_NAME_FAIL_CHECK";
  static constexpr const char* REAL_NAME_ING = "REAL_NAME_ING";
  static constexpr const char* LOGIN_DISABLE = "LOGIN_DISABLE";
  static constexpr const char* REAL_NAME_INCOMPLETE = "REAL_NAME_INCOMPLETE";
  static constexpr const char* INIT_SUC = "INIT_SUC";
  static constexpr const char* INIT_FAIL = "INIT_FAIL";
  static constexpr const char* LOGIN_SUC = "LOGIN_SUC";
  static constexpr const char* LOGIN_FAIL = "LOGIN_FAIL";
  static constexpr const char* LOGOUT_SUC = "LOGOUT_SUC";
  static constexpr const char* LOGOUT_FAIL = "LOGOUT_FAIL";
  static constexpr const char* SWITCH_ACCOUNT_SUC = "SWITCH_ACCOUNT_SUC";
  static constexpr const char* SWITCH_ACCOUNT_FAIL = "SWITCH_ACCOUNT_FAIL";
  static constexpr const char* PAY_SUC = "PAY_SUC";
  static constexpr const char* PAY_FAIL = "PAY_FAIL";
  static constexpr const char* PAY_CANCEL = "PAY_CANCEL";
  // The number is a fixed part of the key. GetLocalText does not fall back from this key to
  // PAY_FAIL, so each numbered key needs its own row.
  static constexpr const char* PAY_FAIL_8 = "PAY_FAIL_8";
  static constexpr const char* PAY_FAIL_16 = "PAY_FAIL_16";
  static constexpr const char* PAY_FAIL_18 = "PAY_FAIL_18";
  static constexpr const char* REAL_NAME_SUC = "REAL_NAME_SUC";
  static constexpr const char* REAL_NAME_FAIL = "REAL_NAME_FAIL";
  static constexpr const char* EXIT_SUC = "EXIT_SUC";
  static constexpr const char* EXIT_FAIL = "EXIT_FAIL";
  static constexpr const char* EXIT_CANCEL = "EXIT_CANCEL";
  static constexpr const char* PRODUCT_INVALID = "PRODUCT_INVALID";
  static constexpr const char* CREATE_ORDER_FAIL = "CREATE_ORDER_FAIL";
  static constexpr const char* START_UNZIP = "START_UNZIP";
  static constexpr const char* NEED_LOGIN = "NEED_LOGIN";
  static constexpr const char* GET_RECENT_SERVER_AND_ROLE_FAIL = "GET_RECENT_SERVER_AND_ROLE_FAIL";
  static constexpr const char* GET_SERVERLIST_FAIL = "GET_SERVERLIST_FAIL";
  static constexpr const char* UNBIND_CHARACTER_SUC = "UNBIND_CHARACTER_SUC";
  static constexpr const char* UNBIND_CHARACTER_FAIL = "UNBIND_CHARACTER_FAIL";
  // Written with a double T, as is EXIT_TITTLE, while TIPS_TITLE and REAL_NAME_TITLE have a single
  // one. The table has to follow each spelling exactly.
  static constexpr const char* SIGNOUT_TITTLE = "SIGNOUT_TITTLE";
  static constexpr const char* EXIT_TITTLE = "EXIT_TITTLE";
  static constexpr const char* EXIT_MSG = "EXIT_MSG";
  static constexpr const char* SIGNOUT_MSG = "SIGNOUT_MSG";
  static constexpr const char* EXIT = "EXIT";
  static constexpr const char* STAY = "STAY";
  static constexpr const char* TIPS_TITLE = "TIPS_TITLE";
  static constexpr const char* RETRY = "RETRY";
  static constexpr const char* NET_NOT_REACHABLE = "NET_NOT_REACHABLE";
  static constexpr const char* UPDATE = "UPDATE";
  static constexpr const char* FIND_NEW_VERSION = "FIND_NEW_VERSION";
  // From here to GET_UPDATE_INFO_FAILED the keys end in FAILED, not in FAIL as LOGIN_FAIL does.
  // The lookup takes the whole key, so the two endings are not interchangeable.
  static constexpr const char* GET_GAME_UPDATE_INFO_FAILED = "GET_GAME_UPDATE_INFO_FAILED";
  static constexpr const char* GAME_UPDATE_FAILED = "GAME_UPDATE_FAILED";
  static constexpr const char* GET_GAME_ZIP_UPDATE_INFO_FAILED = "GET_GAME_ZIP_UPDATE_INFO_FAILED";
  static constexpr const char* GAME_ZIP_UPDATE_FAILED = "GAME_ZIP_UPDATE_FAILED";
  static constexpr const char* GET_UPDATE_INFO_FAILED = "GET_UPDATE_INFO_FAILED";
  static constexpr const char* CANCEL = "CANCEL";
  static constexpr const char* CONFIRM = "CONFIRM";
  static constexpr const char* FILE_DOWNLOAD_FAILED = "FILE_DOWNLOAD_FAILED";
  // Distinct from EXIT, and EXIT_GAME_MSG is likewise distinct from EXIT_MSG: a changed text in
  // one row leaves the other as it was.
  static constexpr const char* EXIT_GAME = "EXIT_GAME";
  static constexpr const char* EXIT_GAME_MSG = "EXIT_GAME_MSG";
  static constexpr const char* DELETE_ACCOUNT_SUC = "DELETE_ACCOUNT_SUC";
  static constexpr const char* DELETE_ACCOUNT_FAIL = "DELETE_ACCOUNT_FAIL";
};

}  // namespace ostrel::sdk_infra
