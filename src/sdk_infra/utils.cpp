/*
 * Collects the SDK's helpers for paths, hashes, request parameters, JSON forms, argument checks,
 * network details and input fields. They keep no state except the last network reachability, which
 * StartNetMonitor sets and CheckNetType then compares from a repeating TovinTimmer timer,
 * reporting changes through SendResult. Several dictionary helpers read through PairsOf and
 * TextOrEmpty, so that a null dictionary counts as empty and a null value as empty text. GetSign
 * is GetSignNotOrder with the keys sorted beforehand.
 */
#include "sdk_infra/utils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netpacket/packet.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "base/clock.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/url.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "sdk_infra/hooks.h"
#include "sdk_infra/log.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/text/localization.h"
#include "sdk_infra/timers/timmer.h"

namespace ostrel::sdk_infra {
namespace {

// What the last check saw. StartNetMonitor overwrites the initial value before its timer exists,
// so the first check compares with a real reading.
int lastNetType = 2;

// The span owns nothing, so the dictionary has to outlive it.
std::span<const Json::Member> PairsOf(const Json& dictionary) {
  return dictionary.IsNull() ? std::span<const Json::Member>() : dictionary.Members();
}

std::string TextOrEmpty(const Json& value) { return value.IsNull() ? "" : value.Text(); }

// ParseUrls fills its table through this, so that a name given twice is an error and not a silent
// overwrite.
void AddOnce(Json& table, std::string_view name, Json value) {
  if (table.Has(name)) Throw(ErrorKind::Argument, fmt::format("\"{}\" is given twice", name));
  table.Set(name, std::move(value));
}

/// What the guard's message shows of an invalid value; nothing for a valid one.
OptionalText ShownIfInvalid(const Value& value) {
  if (value.IsNone()) return "null";
  if (value.IsText()) return value.RawText().empty() ? OptionalText("    。") : std::nullopt;
  const ValueList* list = Cast<ValueList>(value.GetObject());
  if (!list) return std::nullopt;

  // A list is invalid as soon as one item has an empty text, and the message then shows all its
  // items: "a" and "" give "values - a，，    。". An empty list has no such item and passes.
  std::string shown = "values - ";
  bool hasEmpty = false;
  for (const Value& item : list->items) {
    hasEmpty |= item.ToText().empty();
    shown += item.ToText() + "，";
  }
  return hasEmpty ? OptionalText(shown + "    。") : std::nullopt;
}

void CheckNetType() {
  const int netType = TovinUtils::GetNetType();
  // Stores the new reading and compares the old one in a single step, so that a change is reported
  // once: readings of 2, 1 and 1 send one result.
  if (std::exchange(lastNetType, netType) == netType) return;
  SendResult(TovinSDKCode::Net_Type_Change, Json::Object({{"netType", netType}}).Dump());
}

/// In the system's order.
template <class Address, class Visit>
void ForEachAddress(int family, Visit visit) {
  ifaddrs* first = nullptr;
  // On failure visit is never called, so the callers return what they started with.
  if (getifaddrs(&first) != 0) return Console::LogError("The network interfaces cannot be listed.");
  // Frees the whole list on every way out, also when visit throws.
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(first, freeifaddrs);
  for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
    // An interface can come without an address. The family test is also what makes the cast below
    // valid, so Address has to be the socket type that belongs to family.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != family) continue;
    visit(*reinterpret_cast<const Address*>(entry->ifa_addr));
  }
}

}  // namespace

std::string TovinUtils::Join(std::string_view firstPath, const std::vector<std::string>& pathList) {
  std::string joined = DealPath(firstPath);
  // Each part gets a separator before it, even an empty one, and passes through DealPath first,
  // unlike in PathJoin.
  for (const std::string& part : pathList) joined += GetPathChar() + DealPath(part);
  return joined;
}

std::string TovinUtils::PathJoin(const std::vector<std::string>& pathList) {
  std::string joined;
  // No separator is added while the result is still empty, so leading empty parts vanish: "", "a"
  // and "b" give a and b with one separator between them. The parts themselves are not changed.
  for (const std::string& part : pathList) joined += joined.empty() ? part : GetPathChar() + part;
  return joined;
}

int64_t TovinUtils::GetTimestamp() { return UnixMilliseconds(); }
int64_t TovinUtils::GetTimestampWithSeconds() { return UnixSeconds(); }
std::string TovinUtils::MD5(std::string_view content) { return Md5Hex(content); }

std::string TovinUtils::GetMD5HashFromFile(std::string_view fileName, bool toUpper) {
  try {
    const std::string digest = FileMd5Hex(fileName);
    return toUpper ? ToUpper(digest) : digest;
  } catch (const std::exception& error) {
    // Whatever went wrong, the caller gets an Io error with the cause in its text. GetSHA1
    // differs: it logs the cause and returns an empty string.
    Throw(ErrorKind::Io, fmt::format("GetMD5HashFromFile() fail,error:{}", error.what()));
  }
}

std::string TovinUtils::GetSHA1(std::string_view path) {
  try {
    return ToHex(Sha1(files::ReadBytes(path)));
  } catch (const std::exception& error) {
    Console::Log(error.what());
    return {};
  }
}

std::string TovinUtils::Base64Decode(std::string_view value) {
  std::string padded(value), decoded;
  // Restores padding that was left off, by rounding the length up to a multiple of 4: 6 characters
  // become 8 with two "=", and 8 stay 8.
  padded.resize((padded.size() + 3) / 4 * 4, '=');
  // The result is assigned only after the whole decoding has succeeded, so a failure leaves it
  // empty.
  Guarded([&] { decoded = ToValidUtf8(FromBase64(padded)); });
  return decoded;
}

OptionalText TovinUtils::GetSign(const Json& parameters, std::string_view signMd5) {
  return GetSignNotOrder(DictionaryOrder(parameters), signMd5);
}

// Hashes the pairs in the order given, with signMd5 directly after the last one. For b=2, a=1 and
// sign=x with signMd5 "k", the hashed text is "b=2&a=1k", and through GetSign it is "a=1&b=2k".
// Null or empty parameters give no signature at all.
OptionalText TovinUtils::GetSignNotOrder(const Json& parameters, std::string_view signMd5) {
  if (PairsOf(parameters).empty()) return std::nullopt;
  std::vector<std::string> pairs;
  for (const auto& [key, value] : parameters.Members()) {
    // A "sign" entry is left out, so parameters that already carry a signature hash to the same
    // value as without it. The values are hashed in their percent-decoded form.
    if (key != "sign") pairs.push_back(key + "=" + PercentDecode(value.Text(), SpaceAs::Plus));
  }
  return Md5Hex(base::Join(pairs, "&").append(signMd5));
}

Json TovinUtils::DictionaryOrder(const Json& dictionary) {
  std::vector<Json::Member> pairs(PairsOf(dictionary).begin(), PairsOf(dictionary).end());
  // Sorts a copy by plain character codes, so "Z" comes before "a"; the caller's dictionary keeps
  // its order.
  std::ranges::sort(pairs, {}, &Json::Member::key);
  return Json::FromMembers(std::move(pairs));
}

std::string TovinUtils::GetRequestURL(std::string_view url, const Json& param) {
  std::string address(url);
  const char* separator = "?";
  for (const auto& [key, value] : PairsOf(param)) {
    // The first pair gets "?" and the later ones "&": a=1 and a null b append "?a=1&b=". Keys and
    // values go in as they are, so they have to be escaped beforehand, and url must not hold a
    // query yet.
    address += std::exchange(separator, "&") + key + "=" + TextOrEmpty(value);
  }
  return address;
}

std::string TovinUtils::GetValueFromDic(const Json& dictionary, std::string_view key) {
  if (const Json* value = dictionary.Find(key)) return value->Text();
  // A missing key is logged and gives empty text, whereas SafetyGetDictValue stays silent about
  // it.
  SdkLog::e(fmt::format("{}不存在！请注意！", key));
  return {};
}

Json TovinUtils::SafetyGetDictValue(const Json& dictionary, std::string_view key) {
  const Json* value = key.empty() ? nullptr : dictionary.Find(key);
  // An empty key, a missing entry and a null value all give an empty JSON string, so the caller
  // never receives null from here.
  return value && !value->IsNull() ? *value : Json("");
}

Json TovinUtils::DeleteEmpty(const Json& param) {
  Json kept = Json::Object();
  for (const auto& [key, value] : PairsOf(param)) {
    // Blankness is judged on the text, but the value is kept as the JSON it was, so a number stays
    // a number.
    if (!IsBlank(TextOrEmpty(value))) kept.Set(key, value);
  }
  return kept;
}

// Flattens the reply into one table from name to value. With "urls" holding {"host": "h", "login":
// "/l"} and a "x" of 1 beside it, the result is login = "h/l" and x = 1. An entry without a host
// is skipped, and a name that occurs twice is an Argument error.
Json TovinUtils::ParseUrls(Json& data) {
  Json table = Json::Object();
  for (const Json& entry : data.At("urls").Items()) {
    if (!entry.Has("host")) continue;
    // Fetched before the loop, because the host may stand after the paths in its entry.
    const std::string host = entry.At("host").Text();
    for (const auto& [name, path] : entry.Members()) {
      if (name != "host") AddOnce(table, name, host + TextOrEmpty(path));
    }
  }
  // Taken out of the caller's own object, and before the loop below, which would otherwise copy
  // the raw list into the table.
  data.Remove("urls");
  for (const auto& [name, value] : data.Members()) AddOnce(table, name, value);
  return table;
}

std::string TovinUtils::encodePayParams(const TovinPayInfo& data, const Json& productDic) {
  // The role is dereferenced without a check, so RoleInfo has to be set. The product dictionary
  // goes in as dumped text, which means a reader has to parse "productInfo" a second time.
  const TovinRoleInfo& role = *data.RoleInfo;
  const Json form = Json::Object({{"id", data.Id},
                                  {"productId", data.ProductId},
                                  {"productName", data.ProductName},
                                  {"productDesc", data.ProductDesc},
                                  {"price", data.Price},
                                  {"buyNum", data.BuyNum},
                                  {"coinNum", data.CoinNum},
                                  {"serverId", role.ServerId},
                                  {"serverName", role.ServerName},
                                  {"roleId", role.RoleId},
                                  {"roleName", role.RoleName},
                                  {"roleLevel", role.RoleLevel},
                                  {"vip", role.VipLevel},
                                  {"orderId", data.OrderId},
                                  {"cpExtra", data.CpExtra},
                                  {"extension", data.Extension},
                                  {"productInfo", productDic.Dump()}});
  return form.Dump();
}

std::string TovinUtils::encodeGameData(const TovinRoleInfo& data) {
  // Some keys differ from their fields: "dataType" is ReportType, "vip" is VipLevel and "friends"
  // is FriendList.
  const Json form = Json::Object({{"dataType", data.ReportType},
                                  {"roleId", data.RoleId},
                                  {"roleName", data.RoleName},
                                  {"roleLevel", data.RoleLevel},
                                  {"serverId", data.ServerId},
                                  {"serverName", data.ServerName},
                                  {"moneyNum", data.MoneyNum},
                                  {"vip", data.VipLevel},
                                  {"power", data.Power},
                                  {"createRoleTime", data.CreateRoleTime},
                                  {"professionId", data.ProfessionID},
                                  {"profession", data.Profession},
                                  {"gender", data.Gender},
                                  {"partyId", data.PartyID},
                                  {"partyName", data.PartyName},
                                  {"partyRoleId", data.PartyRoleID},
                                  {"partyRoleName", data.PartyRoleName},
                                  {"friends", data.FriendList}});
  return form.Dump();
}

bool TovinUtils::isIn(const std::vector<std::string>& all, std::string_view dest) {
  return std::ranges::find(all, dest) != all.end();
}

bool TovinUtils::IsInvalid(std::string_view methodName, int callbackCode,
                           std::string_view paramName, const Value& paramValue) {
  const OptionalText shown = ShownIfInvalid(paramValue);
  if (!shown) return false;
  const std::string message =
      fmt::format("{0} 传入了无效的 {1} 值，{1}={2}", methodName, paramName, *shown);
  Console::LogError(message);
  // A callbackCode of 0 means that the console message is enough, and the answer is true. Any
  // other code also sends the message as a result, and the answer is then that of Guarded.
  return callbackCode == 0 || Guarded([&] { SendResult(callbackCode, message); });
}

void TovinUtils::checkNotNullParameter(const Value& value, std::string_view paramName) {
  if (!value.IsNone()) return;
  Throw(ErrorKind::Argument,
        fmt::format("{} must not be null", paramName.empty() ? "the value" : paramName));
}

// Without a hook the answer is false.
bool TovinUtils::HasNative() { return SdkHooks::hasNative && SdkHooks::hasNative(); }
void TovinUtils::Exit() { Application::Quit(); }
int TovinUtils::GetNetType() { return static_cast<int>(Application::GetReachability()); }

void TovinUtils::StartNetMonitor() {
  SdkLog::i("Set NetworkReachability Monitor");
  // Read before the timer is added, so that the state at the start is not reported as a change.
  lastNetType = GetNetType();
  // Repeats without end, every 3 seconds of game time, with the first check 3 seconds from now.
  // Each call adds a timer of its own.
  TovinTimmer::Instance()->AddTimmer(
      New<TovinTimmer::TimmerEntity>(&CheckNetType, true, -1, 0, 3, false));
}

std::string TovinUtils::GetMacAddress() {
  std::vector<std::string> digits;
  ForEachAddress<sockaddr_ll>(AF_PACKET, [&](const sockaddr_ll& link) {
    // That of the loopback interface is all zeros.
    const auto bytes = std::span(link.sll_addr).first(std::min<size_t>(link.sll_halen, 6));
    // Only the first usable address is kept. An interface with a length of 0 gives no bytes, for
    // which all_of is true, so it is skipped as well.
    if (!digits.empty() || std::ranges::all_of(bytes, [](int byte) { return byte == 0; })) return;
    for (const int byte : bytes) digits.push_back(fmt::format("{:02X}", byte));
  });
  return base::Join(digits, ":");
}

OptionalText TovinUtils::GetIP(ADDRESSFAM Addfam) {
  // Large enough for either family. Each visited address overwrites the one before, so the last in
  // the system's order is returned, or an empty text when there is none.
  char text[INET6_ADDRSTRLEN] = "";
  if (Addfam == ADDRESSFAM::IPv4) {
    ForEachAddress<sockaddr_in>(AF_INET, [&](const sockaddr_in& address) {
      inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    });
    return text;
  }
  // The socket serves only to learn whether the system offers IPv6, and is closed at once. If it
  // cannot be made, the result is no value instead of an empty text.
  const int probe = socket(AF_INET6, SOCK_DGRAM, 0);
  if (probe < 0) return std::nullopt;
  close(probe);
  ForEachAddress<sockaddr_in6>(AF_INET6, [&](const sockaddr_in6& address) {
    inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text);
  });
  return text;
}

Weak<InputField> TovinUtils::GetFocusInput(const InputFields& list) {
  for (const Weak<InputField>& field : list) {
    if (field->IsFocused()) return field;
  }
  return nullptr;
}

void TovinUtils::SwitchFocus(const InputFields& list) {
  if (list.empty()) return;
  auto next = std::find(list.begin(), list.end(), GetFocusInput(list));
  // Moves on to the next field and wraps round: of three, the second leads to the third and the
  // third to the first. With none focused it starts at the first. The end is tested before the
  // increment, which must not go past it.
  if (next == list.end() || ++next == list.end()) next = list.begin();
  (*next)->ActivateInputField();
}

void TovinUtils::ClearInputFeilds(const InputFields& list) {
  for (const Weak<InputField>& field : list) field->SetText("");
}

void TovinUtils::SetTextWithLocal(const Weak<TextGraphic>& widget, std::string_view content) {
  // A content that is not a key of the table is shown as it stands, so plain text works here too.
  widget->SetText(TovinLocalizationManager::GetLocalText(content));
}

}  // namespace ostrel::sdk_infra
