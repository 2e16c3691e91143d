#pragma once

#include <cstdint>
#include <string>

#include "reflect/callback.h"

// The phone-number account system, which the default channel logs in with. Main thread only.
namespace ostrel::sdk {

/// A handler that is not set is skipped.
struct VyrSDKCallback {
  using WithText = Callback<void(const std::string&)>;

  Callback<void()> onInitSuc = {};
  Callback<void()> onInitFail = {};
  Callback<void(const std::string& phone, const std::string& uid, const std::string& token)>
      onLoginSuc = {};
  WithText onLoginFail = {};
  /// With the amount.
  WithText onGetBalanceSuc = {};
  WithText onGetBalanceFail = {};
  /// With the order's id.
  WithText onChargeSuc = {};
  WithText onChargeFail = {};
};

/// Filled by a login, and never cleared.
struct VyrUser {
  static inline std::string phone, uid, token;
};

struct VyrRoleInfo {
  // These differ from the report types of TovinRoleInfo.
  static constexpr int SELECT_SERVER = 0, CREATE_ROLE = 1, ENTER_GAME = 2, LEVEL_UP = 3,
                       EXIT_GAME = 4;

  std::string RoleId, RoleLevel, RoleName, ServerId, ServerName, VipLevel, Power, CreateRoleTime,
      Extra;
  int ReportType = 0;
};

struct VyrChargeInfo {
  int BuyNum = 0;
  int CoinNum = 0;
  std::string CpOrderId, Extension, OrderId;
  /// In hundredths of the currency's unit.
  int Price = 0;
  std::string ProductId, ProductDesc, ProductName;
  int Ratio = 0;
  bool isPro = false;
  std::string itemId;
  VyrRoleInfo RoleInfo;
};

enum class VyrPayChannel { Ali, WX, Steam };

/// The servers' addresses, and the settings that go with them.
class VyrConstants {
  OSTREL_STATIC_CLASS(VyrConstants, "VyrSpace")

 public:
  static inline std::string BaseUrl = "https://account.invalid/index.php/KvAccount";
  static inline std::string payUrl = "https://pay.invalid/index.php/pay/genOrder";
  /// Signs the balance query. The server's side supplies the real one.
  static inline std::string key = "OstrelDevAccountSigningKey000001";
  /// Eight ASCII characters. A saved account reads back only with the key that it was saved with.
  static inline std::string recordKey = "mobtravx";
  static constexpr int16_t gid = 88;
  static constexpr const char* pay_envoriment = "online";

  static std::string loginUrl() { return BaseUrl + "/login"; }
  static std::string codeUrl() { return BaseUrl + "/code"; }
  static std::string registerUrl() { return BaseUrl + "/regbyacc"; }
  static std::string changePwdUrl() { return BaseUrl + "/getpwdbyphone"; }
  static std::string getBalanceUrl() { return BaseUrl + "/getmoney"; }
  static std::string createOrderUrl();
  static std::string loginServerUrl() { return BaseUrl + "/loginserver"; }
  static std::string hasGardUrl() { return BaseUrl + "/hasCard"; }
  static std::string bindCardUrl() { return BaseUrl + "/bindCard"; }
};

/// The core. Before init, login and getBalance only log.
class VyrSDK {
 public:
  /// The preference that lets the login panel log in by itself.
  static constexpr const char* kAutoLoginKey = "Vyr_AUTO_LOGIN";

  static VyrSDK& GetInstance();
  static VyrSDKCallback& sdkCallback();

  /// Calls one handler of the result record, if it is set.
  template <class Handler, class... A>
  static void Report(Handler VyrSDKCallback::* handler, const A&... arguments) {
    if (const Handler copy = sdkCallback().*handler) copy(arguments...);
  }

  /// The first call reports its success at once.
  void init();
  void login();
  void getBalance();
  void charge(const VyrChargeInfo& info);

 private:
  bool IsReady() const;

  bool isInited = false;
};

/// The facade.
class VyrSDKInterface {
 public:
  static VyrSDKInterface& Instance();

  /// `mark` is not used: VyrOperation reads it from a file.
  void init(std::string pid, const std::string& mark, VyrSDKCallback callback);
  void login() { VyrSDK::GetInstance().login(); }
  void getBalance() { VyrSDK::GetInstance().getBalance(); }
  void charge(const VyrChargeInfo& info) { VyrSDK::GetInstance().charge(info); }

  const std::string& getPid() const { return pid; }
  std::string getMark() const;

 private:
  std::string pid;
};

}  // namespace ostrel::sdk
