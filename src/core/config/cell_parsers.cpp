#include <algorithm>
#include <cmath>

#include "base/number.h"
#include "base/text.h"
#include "core/config/config_manager.h"
#include "core/log/log.h"
#include "core/utils/enum_utils.h"

namespace ostrel::core {
namespace {

constexpr std::string_view ARRAY_SEPARATOR1 = "+";
constexpr std::string_view ARRAY_SEPARATOR2 = "|";

// The rewrite has the range of a 96-bit decimal number.
constexpr int kDecimalDigits = 15;
constexpr int kDecimalPlaces = 28;
constexpr double kDecimalLimit = 0x1p96;

[[noreturn]] void ThrowUnsupported(const Type& type) {
  Throw(ErrorKind::NotSupported, "不支持的字段类型" + type.FullName() +
                                     "，不建议支持，请上层程序员改为string类型后，自行解析！");
}

const Type& WithoutOptional(const Type& type) {
  return type.Kind() == TypeKind::Optional ? *type.Element() : type;
}

bool IsNumber(const Type& type) {
  const TypeKind kind = type.Kind();
  return kind == TypeKind::Float || kind == TypeKind::Double ||
         (kind == TypeKind::Integer && type != TypeOf<char16_t>());
}

/// Numbers of 8 and 16 bits are not rewritten.
std::string WithoutExponent(std::string_view text, const Type& type) {
  const bool isNarrow = type.Kind() == TypeKind::Integer && type.Facts().maximum <= UINT16_MAX;
  const bool hasExponent = text.find(ChangeKit::SCIENTIFIC_CHANGE_RULE) != std::string_view::npos;
  return IsNumber(type) && !isNarrow && hasExponent ? ChangeKit::ChangeTheScientificNotation(text)
                                                    : std::string(text);
}

Value ParseInteger(std::string_view cell, const Type& type) {
  if (type == TypeOf<char16_t>()) {
    const std::u16string units = ToUtf16(cell);
    if (units.size() != 1)
      Throw(ErrorKind::Format, fmt::format("\"{}\" is not one character", cell));
    return units[0];
  }
  if (type == TypeOf<uint64_t>()) return Parse<uint64_t>(cell);
  const auto number = Parse<int64_t>(cell);
  if (FitOf(number, type) == Fit::No) {
    Throw(ErrorKind::Overflow, fmt::format("{} is out of the range of {}", number, type.Name()));
  }
  return Value::OfInteger(type, number);
}

Value ParseScalar(std::string_view cell, const Type& type) {
  switch (type.Kind()) {
    case TypeKind::Text:
      return cell;
    case TypeKind::Integer:
      return ParseInteger(cell, type);
    case TypeKind::Bool:
      return ConfigManager::IsBool(cell);
    case TypeKind::Float:
      return Parse<float>(cell);
    case TypeKind::Double:
      return Parse<double>(cell);
    case TypeKind::Enum:
      return EnumUtils::EnumParse(type, cell);
    default:
      ThrowUnsupported(type);
  }
}

template <class ParsePiece>
Value ParsePieces(std::string_view text, std::string_view separator, ParsePiece parse) {
  const auto list = New<ValueList>();
  for (const std::string_view piece : SplitViews(text, separator)) {
    list->items.push_back(parse(piece));
  }
  return list;
}

bool IsArrayElement(const Type& type) {
  const std::array supported{&TypeOf<int32_t>(), &TypeOf<int64_t>(), &TypeOf<std::string>(),
                             &TypeOf<float>(),   &TypeOf<double>(),  &TypeOf<bool>()};
  return std::ranges::find(supported, &type) != supported.end();
}

Value ParseArray(std::string_view cell, const Type& type, ConfigManager::ParseDelegate parse) {
  if (cell.empty()) return {};
  if (type.Kind() != TypeKind::List) ThrowUnsupported(type);
  const bool isJagged = type.Element()->Kind() == TypeKind::List;
  const Type& element = isJagged ? *type.Element()->Element() : *type.Element();
  if (!IsArrayElement(element)) ThrowUnsupported(type);

  const auto parseElement = [&](std::string_view piece) { return parse(piece, element); };
  return ParsePieces(cell, ARRAY_SEPARATOR1, [&](std::string_view piece) {
    return isJagged ? ParsePieces(piece, ARRAY_SEPARATOR2, parseElement) : parseElement(piece);
  });
}

}  // namespace

std::string ChangeKit::ChangeTheMinusInString(std::string_view text) {
  std::string changed(text);
  std::ranges::replace(changed, MINUS_CHANGE_RULE, MINUS_CHANGE);
  return changed;
}

std::string ChangeKit::ChangeTheScientificNotation(std::string_view text) {
  const std::optional<double> number = TryParse<double>(text);
  if (!number || !(std::abs(*number) < kDecimalLimit)) {
    Log::Warning(text, "不是科学技术法");
    return std::string(text);
  }
  const double rounded = Parse<double>(FixedText(*number, kDecimalPlaces));
  return rounded == 0 ? "0" : SignificantText(rounded, kDecimalDigits);
}

Value ConfigManager::ParseField(std::string_view cell, const Type& type) {
  const Type& plain = WithoutOptional(type);
  return plain.Kind() == TypeKind::List ? PARSE_ARRAY(cell, plain) : ParseScalar(cell, plain);
}

Value ConfigManager::ParseField1(std::string_view cell, const Type& type) {
  const Type& plain = WithoutOptional(type);
  if (plain.Kind() != TypeKind::List && !IsNumber(plain)) return ParseScalar(cell, plain);
  return ParseField(WithoutExponent(ChangeKit::ChangeTheMinusInString(cell), plain), plain);
}

Value ConfigManager::ParseArrayField(std::string_view cell, const Type& type) {
  return ParseArray(cell, type, &ParseScalar);
}

Value ConfigManager::ParseArrayField1(std::string_view cell, const Type& type) {
  return ParseArray(cell, type, [](std::string_view piece, const Type& element) {
    return ParseScalar(WithoutExponent(piece, element), element);
  });
}

bool ConfigManager::IsBool(std::string_view text) {
  return text == "true" || text == "True" || text == "TRUE" || text == "1";
}

}  // namespace ostrel::core
