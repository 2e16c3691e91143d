#include "sdk_infra/state/records.h"

#include "reflect/type_builder.h"

namespace ostrel::sdk_infra {
namespace {

std::string Pair(const Json::Member& member) {
  return member.key + ": " + (member.value.IsNull() ? "null" : member.value.Text());
}

std::string Lines(std::initializer_list<Json::Member> members) {
  std::string text;
  for (const Json::Member& member : members) text += Pair(member) + "\n";
  return text;
}

Json EntriesText(const Json& dictionary) {
  if (!dictionary.IsObject() || dictionary.Size() == 0) return nullptr;
  std::vector<std::string> pairs;
  for (const Json::Member& member : dictionary.Members()) pairs.push_back(Pair(member));
  return Join(pairs, ", ");
}

}  // namespace

std::string TovinRoleInfo::ToString() const {
  return Lines({{"RoleId", RoleId},
                {"RoleLevel", RoleLevel},
                {"RoleName", RoleName},
                {"ServerId", ServerId},
                {"ServerName", ServerName},
                {"VipLevel", VipLevel},
                {"Power", Power},
                {"CreateRoleTime", CreateRoleTime},
                {"Extra", Extra},
                {"ReportType", ReportType},
                {"MoneyNum", MoneyNum},
                {"Profession", Profession},
                {"ProfessionID", ProfessionID},
                {"Gender", Gender},
                {"PartyID", PartyID},
                {"PartyName", PartyName},
                {"PartyRoleID", PartyRoleID},
                {"PartyRoleName", PartyRoleName},
                {"FriendList", FriendList}});
}

void TovinRoleInfo::Describe(TypeBuilder<TovinRoleInfo>& type) {
  type.Constructor<>()
      .Constant("SELECT_SERVER", SELECT_SERVER)
      .Constant("CREATE_ROLE", CREATE_ROLE)
      .Constant("ENTER_GAME", ENTER_GAME)
      .Constant("LEVEL_UP", LEVEL_UP)
      .Constant("EXIT_GAME", EXIT_GAME)
      .Constant("REFRESH_INFO", REFRESH_INFO)
      .Field("RoleId", &Self::RoleId)
      .Field("RoleLevel", &Self::RoleLevel)
      .Field("RoleName", &Self::RoleName)
      .Field("ServerId", &Self::ServerId)
      .Field("ServerName", &Self::ServerName)
      .Field("VipLevel", &Self::VipLevel)
      .Field("Power", &Self::Power)
      .Field("CreateRoleTime", &Self::CreateRoleTime)
      .Field("Extra", &Self::Extra)
      .Field("ReportType", &Self::ReportType)
      .Field("MoneyNum", &Self::MoneyNum)
      .Field("Profession", &Self::Profession)
      .Field("ProfessionID", &Self::ProfessionID)
      .Field("Gender", &Self::Gender)
      .Field("PartyID", &Self::PartyID)
      .Field("PartyName", &Self::PartyName)
      .Field("PartyRoleID", &Self::PartyRoleID)
      .Field("PartyRoleName", &Self::PartyRoleName)
      .Field("FriendList", &Self::FriendList);
}

std::string TovinPayInfo::ToString() const {
  return Lines({{"CpOrderId", CpOrderId},
                {"CpExtra", CpExtra},
                {"BuyNum", BuyNum},
                {"CoinNum", CoinNum},
                {"OrderId", OrderId},
                {"Price", Price},
                {"Currency", Currency},
                {"Id", Id},
                {"ProductId", ProductId},
                {"ProductName", ProductName},
                {"ProductDesc", ProductDesc},
                {"Ratio", Ratio},
                {"Extension", EntriesText(Extension)},
                {"RoleInfo", RoleInfo ? RoleInfo->ToString() : "null"}});
}

Json TovinPayInfo::ToDict() const {
  const TovinRoleInfo& role = *RoleInfo;
  const Json roleDict = Json::Object({{"RoleId", role.RoleId},
                                      {"RoleLevel", role.RoleLevel},
                                      {"RoleName", role.RoleName},
                                      {"ServerId", role.ServerId},
                                      {"ServerName", role.ServerName},
                                      {"VipLevel", role.VipLevel},
                                      {"Power", role.Power},
                                      {"CreateRoleTime", role.CreateRoleTime},
                                      {"Extra", role.Extra},
                                      {"ReportType", role.ReportType},
                                      {"MoneyNum", role.MoneyNum}});
  return Json::Object({{"CpOrderId", CpOrderId},
                       {"CpExtra", CpExtra},
                       {"BuyNum", BuyNum},
                       {"CoinNum", CoinNum},
                       {"OrderId", OrderId},
                       {"Price", Price},
                       {"Id", Id},
                       {"ProductId", ProductId},
                       {"ProductName", ProductName},
                       {"ProductDesc", ProductDesc},
                       {"Ratio", Ratio},
                       {"RoleInfo", roleDict},
                       {"Extension", Extension}});
}

void TovinPayInfo::Describe(TypeBuilder<TovinPayInfo>& type) {
  type.Constructor<>()
      .Field("CpOrderId", &Self::CpOrderId)
      .Field("CpExtra", &Self::CpExtra)
      .Field("BuyNum", &Self::BuyNum)
      .Field("CoinNum", &Self::CoinNum)
      .Field("OrderId", &Self::OrderId)
      .Field("Price", &Self::Price)
      .Field("Currency", &Self::Currency)
      .Field("Id", &Self::Id)
      .Field("ProductId", &Self::ProductId)
      .Field("ProductName", &Self::ProductName)
      .Field("ProductDesc", &Self::ProductDesc)
      .Field("Ratio", &Self::Ratio)
      .Field("RoleInfo", &Self::RoleInfo);
}

}  // namespace ostrel::sdk_infra
