#include "base/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.h"

namespace ostrel::base {
namespace {

template <class T, class... Base>
std::errc ReadWhole(std::string_view text, T& value, Base... base) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base...);
  return stop == end ? error : std::errc::invalid_argument;
}

template <std::floating_point T>
std::errc ReadUnsignedReal(std::string_view text, T& value) {
  // Only the spellings that RealText writes: "inf" and "nan(1)" are no numbers.
  const bool numeric = text.find_first_of("0123456789.") == 0;
  if (!numeric && text != "NaN" && text != "Infinity") return std::errc::invalid_argument;
  const std::errc error = ReadWhole(text, value);
  long double wide = 0;
  if (error == std::errc::result_out_of_range && ReadWhole(text, wide) == std::errc() && wide < 1) {
    value = static_cast<T>(wide);
    return {};
  }
  return error;
}

template <class T>
std::errc ReadValue(std::string_view text, T& value) {
  text = Trim(text);
  if constexpr (std::is_same_v<T, bool>) {
    value = EqualsIgnoreCase(text, "true");
    return value || EqualsIgnoreCase(text, "false") ? std::errc() : std::errc::invalid_argument;
  } else {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if constexpr (std::floating_point<T>) {
      const std::errc error = ReadUnsignedReal(text, value);
      if (negative) value = -value;
      return error;
    } else {
      uint64_t magnitude = 0;
      if (const std::errc error = ReadWhole(text, magnitude); error != std::errc()) return error;
      const uint64_t limit = negative ? 0 - static_cast<uint64_t>(std::numeric_limits<T>::min())
                                      : std::numeric_limits<T>::max();
      value = static_cast<T>(negative ? 0 - magnitude : magnitude);
      return magnitude <= limit ? std::errc() : std::errc::result_out_of_range;
    }
  }
}

/// A finite number as d.ddd times ten to the exponent.
struct Decimal {
  std::string sign;
  std::string digits;
  int exponent = 0;

  template <class T, class... Precision>
  explicit Decimal(T value, Precision... precision) : sign(std::signbit(value) ? "-" : "") {
    char buffer[64];
    const char* end = std::to_chars(buffer, std::end(buffer), std::abs(value),
                                    std::chars_format::scientific, precision...)
                          .ptr;
    const std::string_view text(buffer, end - buffer);
    const size_t mark = text.find('e');
    digits = text.substr(0, mark);
    std::erase(digits, '.');
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    exponent = Parse<int>(text.substr(mark + 1));
  }

  std::string Plain() const {
    if (exponent < 0) return sign + "0." + std::string(-exponent - 1, '0') + digits;
    const size_t whole = exponent + 1;
    if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
  }

  std::string Scientific() const {
    return fmt::format("{}{}{}{}E{:+03}", sign, digits[0], digits.size() > 1 ? "." : "",
                       digits.substr(1), exponent);
  }
};

const char* NonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

template <class T>
std::string ShortestText(T value, int plainDigits) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const Decimal decimal(value);
  const int limit = std::max(plainDigits, static_cast<int>(decimal.digits.size()));
  return decimal.exponent > -5 && decimal.exponent < limit ? decimal.Plain() : decimal.Scientific();
}

void CheckDivisor(int64_t divisor) {
  if (divisor == 0) Throw(ErrorKind::DivideByZero, "division by zero");
}

}  // namespace

template <class T>
std::optional<T> TryParse(std::string_view text) {
  T value{};
  if (ReadValue(text, value) != std::errc()) return std::nullopt;
  return value;
}

template <class T>
T Parse(std::string_view text) {
  T value{};
  const std::errc error = ReadValue(text, value);
  if (error == std::errc()) return value;
  if (error == std::errc::result_out_of_range) {
    Throw(ErrorKind::Overflow, fmt::format("'{}' is out of range", text));
  }
  const char* kind = std::floating_point<T> ? "a number" : "an integer";
  if (std::is_same_v<T, bool>) kind = "true or false";
  Throw(ErrorKind::Format, fmt::format("'{}' is not {}", text, kind));
}

#define OSTREL_PARSES(T)                                   \
  template std::optional<T> TryParse<T>(std::string_view); \
  template T Parse<T>(std::string_view)
OSTREL_PARSES(bool);
OSTREL_PARSES(signed char);
OSTREL_PARSES(unsigned char);
OSTREL_PARSES(short);
OSTREL_PARSES(unsigned short);
OSTREL_PARSES(int);
OSTREL_PARSES(unsigned);
OSTREL_PARSES(long);
OSTREL_PARSES(unsigned long);
OSTREL_PARSES(long long);
OSTREL_PARSES(unsigned long long);
OSTREL_PARSES(float);
OSTREL_PARSES(double);
#undef OSTREL_PARSES

std::optional<uint64_t> TryParseHex(std::string_view text) {
  uint64_t value = 0;
  if (ReadWhole(Trim(text), value, 16) != std::errc()) return std::nullopt;
  return value;
}

std::string RealText(float value) { return ShortestText(value, 9); }
std::string RealText(double value) { return ShortestText(value, 15); }

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  return fmt::format("{:.{}f}", value, std::max(decimals, 0));
}

std::string SignificantText(double value, int digits) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  return value == 0 ? "0" : Decimal(value, std::clamp(digits, 1, 40) - 1).Plain();
}

double RoundHalfToEven(double value) { return std::nearbyint(value); }

int64_t CheckedDivide(int64_t dividend, int64_t divisor) {
  CheckDivisor(divisor);
  if (divisor == -1 && dividend == std::numeric_limits<int64_t>::min()) {
    Throw(ErrorKind::Overflow, "the quotient is out of range");
  }
  return dividend / divisor;
}

int64_t CheckedRemainder(int64_t dividend, int64_t divisor) {
  CheckDivisor(divisor);
  return divisor == -1 ? 0 : dividend % divisor;
}

size_t CheckedIndex(int64_t index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) >= size) {
    Throw(ErrorKind::IndexOutOfRange,
          fmt::format("index {} is out of range for {} items", index, size));
  }
  return static_cast<size_t>(index);
}

}  // namespace ostrel::base
