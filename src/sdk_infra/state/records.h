#pragma once

#include <string>

#include "base/json.h"
#include "base/text.h"
#include "reflect/object.h"

namespace ostrel::sdk_infra {

/// One game role, as the game reports it.
class TovinRoleInfo final : public Object {
  OSTREL_CLASS(TovinRoleInfo, Object, "TovinSpace")

 public:
  static constexpr int SELECT_SERVER = 1;
  static constexpr int CREATE_ROLE = 2;
  static constexpr int ENTER_GAME = 3;
  static constexpr int LEVEL_UP = 4;
  static constexpr int EXIT_GAME = 5;
  static constexpr int REFRESH_INFO = 11;

  OptionalText RoleId;
  OptionalText RoleLevel;
  OptionalText RoleName;
  OptionalText ServerId;
  OptionalText ServerName;
  OptionalText VipLevel = "0";
  OptionalText Power = "0";
  OptionalText CreateRoleTime;
  OptionalText Extra;
  int ReportType = 0;
  int MoneyNum = 0;
  OptionalText Profession = "";
  OptionalText ProfessionID = "";
  OptionalText Gender = "";
  OptionalText PartyID = "";
  OptionalText PartyName = "";
  OptionalText PartyRoleID = "";
  OptionalText PartyRoleName = "";
  OptionalText FriendList = "";

  std::string ToString() const override;
};

/// One purchase, from the game's request until the channel pays it.
class TovinPayInfo final : public Object {
  OSTREL_CLASS(TovinPayInfo, Object, "TovinSpace")

 public:
  OptionalText CpOrderId;
  OptionalText CpExtra;
  int BuyNum = 0;
  int CoinNum = 0;
  OptionalText OrderId;
  /// In hundredths of the currency's unit.
  int Price = 0;
  OptionalText Currency;
  OptionalText Id;
  OptionalText ProductId;
  OptionalText ProductName;
  OptionalText ProductDesc;
  int Ratio = 0;
  /// An object, or null.
  Json Extension;
  Ref<TovinRoleInfo> RoleInfo;

  std::string ToString() const override;
  /// Needs a RoleInfo, and leaves out the currency.
  Json ToDict() const;
};

}  // namespace ostrel::sdk_infra
