#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// Strict parsing of any integer type, float, double or bool ("true" or "false" in any case):
/// outer blanks and a sign are allowed, the whole text must be used and the value must fit.
template <class T>
std::optional<T> TryParse(std::string_view text);

/// As TryParse, but a failure is a Format or an Overflow error.
template <class T>
T Parse(std::string_view text);

/// Hexadecimal digits without a prefix.
std::optional<uint64_t> TryParseHex(std::string_view text);

/// The shortest text that reads back as the same value: "15", "0.1", "1E+21", "NaN", "Infinity".
std::string RealText(float value);
std::string RealText(double value);
/// With exactly `decimals` digits behind the point.
std::string FixedText(double value, int decimals);
/// Rounded to `digits` significant digits, in plain decimal notation without trailing zeros.
std::string SignificantText(double value, int digits);
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

double RoundHalfToEven(double value);

/// The one way from a real to an integer: towards zero, clamped to the type, and 0 for NaN.
template <std::integral T>
constexpr T Truncate(double value) {
  if (value != value) return 0;
  if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
    return std::numeric_limits<T>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(value);
}

/// Integer division that raises an error where the processor would trap.
int64_t CheckedDivide(int64_t dividend, int64_t divisor);
int64_t CheckedRemainder(int64_t dividend, int64_t divisor);

/// Returns `index`, or raises an IndexOutOfRange error when it is not below `size`.
size_t CheckedIndex(int64_t index, size_t size);

/// `items[index]`, checked.
template <class Container>
decltype(auto) At(Container& items, int64_t index) {
  return items[CheckedIndex(index, items.size())];
}

}  // namespace ostrel::base
