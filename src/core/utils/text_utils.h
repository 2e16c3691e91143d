/*
 * Small text helpers: arrays written out for log lines, tests and splitting of strings, and
 * indented lines for a builder. The ToString overloads narrow down to the one that fills a
 * caller's builder. The helpers keep no state of their own, so a result depends only on the
 * arguments.
 */
#pragma once

#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/number.h"
#include "base/text.h"
#include "core/names.h"
#include "reflect/value.h"

namespace ostrel::core {

/// Arrays as text, for log lines: the items joined by ",", with bytes as numbers. For any thread.
struct TextUtils {
  template <class Array>
  static std::string ToString(const Array& array) {
    return ToString(array, 0, static_cast<int>(std::size(array)));
  }

  template <class Array>
  static std::string ToString(const Array& array, int start, int count) {
    // The last overload returns a reference to this local, which is copied into the result before
    // the local goes away.
    std::string builder;
    return ToString(array, start, count, builder);
  }

  /// Empties the builder first.
  template <class Array>
  static const std::string& ToString(const Array& array, int start, int count,
                                     std::string& builder) {
    builder.clear();
    // The 64-bit index keeps start + i from overflowing int. A zero or negative count gives an
    // empty text.
    for (int64_t i = 0; i < count; ++i) {
      if (i > 0) builder += ',';
      const auto& item = At(array, start + i);
      // A plain char is written as an unsigned byte, so 0xFF becomes 255 and not -1 or a raw
      // character.
      if constexpr (std::is_same_v<decltype(item), const char&>) {
        builder += std::to_string(static_cast<uint8_t>(item));
      } else {
        Value(item).AppendText(builder);
      }
    }
    return builder;
  }
};

struct StringExtensions {
  static bool IsNullOrEmpty(const OptionalText& text) { return !text || text->empty(); }
  // Characters are UTF-16 units.
  static bool StartsWith(std::string_view text, char16_t character) {
    // Compared after conversion, since a character outside ASCII takes several bytes in UTF-8 but
    // may be one UTF-16 unit.
    return ToUtf16(text).starts_with(character);
  }
  static bool EndsWith(std::string_view text, char16_t character) {
    return ToUtf16(text).ends_with(character);
  }
  static std::vector<std::string> Split(std::string_view text, std::string_view separator,
                                        SplitMode mode = SplitMode::KeepEmpty) {
    return base::Split(text, separator, mode);
  }
};

struct StringBuilderExtends {
  static std::string calculateIndentString(int indent) {
    // A negative indent gives no tabs; passed on as it is, it would turn into a huge unsigned
    // length.
    return std::string(indent > 0 ? indent : 0, '\t');
  }
  static void AppendLine(std::string& builder, int indent, std::string_view value) {
    builder.append(calculateIndentString(indent)).append(value).append("\n");
  }
};

}  // namespace ostrel::core
