#pragma once

#include <string>

#include "base/ordered_map.h"
#include "base/text.h"
#include "reflect/type.h"

namespace ostrel::sdk {

enum class TovinCurrencyEnum { CNY = 101, TWD, USD, EUR, JPY, KRW, RUB, VND, THB, IDR };
OSTREL_ENUM(TovinCurrencyEnum, "", CNY, TWD, USD, EUR, JPY, KRW, RUB, VND, THB, IDR)

/// The codes of the currencies that the SDK knows: the names of their enumerators.
struct TovinCurrencyCode {
  static const OrderedMap<TovinCurrencyEnum, std::string>& GetCurrencyCodeMap();
  /// Unless `strict`, letter case does not count.
  static bool IsValid(const OptionalText& code, bool strict);
};

}  // namespace ostrel::sdk
