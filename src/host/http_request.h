#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ordered_map.h"
#include "base/text.h"
#include "reflect/value.h"

namespace ostrel::host::http {

/// The record of one request: who handles it, when it began, and its named values.
struct HttpRequest {
  std::string handler;
  int64_t starttime = 0;
  OrderedMap<std::string, Value> values;

  /// Nothing for a missing key; a value that is no text is an InvalidCast error.
  OptionalText GetString(std::string_view key) const {
    const Value* value = values.Find(key);
    return value ? value->As<OptionalText>() : std::nullopt;
  }
};

}  // namespace ostrel::host::http
