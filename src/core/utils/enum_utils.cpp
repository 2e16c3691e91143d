#include "core/utils/enum_utils.h"

#include <algorithm>
#include <utility>

#include "base/number.h"

namespace ostrel::core {

Value EnumUtils::EnumParse(const Type& enumeration, std::string_view name) {
  if (const std::optional<int64_t> number = TryParse<int64_t>(name)) {
    if (FitOf(*number, enumeration) == Fit::No) {
      Throw(ErrorKind::Overflow, fmt::format("{} is too large for {}", name, enumeration.Name()));
    }
    return Value::OfInteger(enumeration, *number);
  }
  int64_t value = 0;
  for (const std::string_view piece : SplitViews(name, ",")) {
    const Enumerator* member = enumeration.FindEnumerator(Trim(piece));
    if (!member) {
      Throw(ErrorKind::Argument, fmt::format("{} has no member \"{}\"", enumeration.Name(), piece));
    }
    value |= member->value;
  }
  return Value::OfInteger(enumeration, value);
}

uint32_t EnumUtils::AsMask(int64_t value) {
  if (!std::in_range<uint32_t>(value)) {
    Throw(ErrorKind::Overflow, fmt::format("{} does not fit a mask", value));
  }
  return static_cast<uint32_t>(value);
}

std::vector<uint32_t> EnumUtils::ValuesWithin(const Type& enumeration, uint32_t mask) {
  std::vector<uint32_t> values;
  for (const Enumerator& member : enumeration.Enumerators()) {
    const auto value = static_cast<uint32_t>(member.value);
    if ((value & ~mask) == 0) values.push_back(value);
  }
  std::ranges::sort(values);
  return values;
}

}  // namespace ostrel::core
