/*
 * Takes the valid currency codes from the reflected enumerators, so a currency added to the enum
 * and its OSTREL_ENUM line is accepted without a change here.
 */
#include "sdk/services/currency.h"

#include <algorithm>

#include "reflect/value.h"

namespace ostrel::sdk {

const OrderedMap<TovinCurrencyEnum, std::string>& TovinCurrencyCode::GetCurrencyCodeMap() {
  static const auto codes = [] {
    OrderedMap<TovinCurrencyEnum, std::string> map;
    for (const auto& [name, value] : TypeOf<TovinCurrencyEnum>().Enumerators()) {
      map.Set(static_cast<TovinCurrencyEnum>(value), name);
    }
    return map;
  }();
  return codes;
}

// A missing code is invalid. "usd" passes only when strict is false, "USD" either way.
bool TovinCurrencyCode::IsValid(const OptionalText& code, bool strict) {
  return code && std::ranges::any_of(GetCurrencyCodeMap(), [&](const auto& entry) {
           return strict ? entry.second == *code : EqualsIgnoreCase(entry.second, *code);
         });
}

}  // namespace ostrel::sdk
