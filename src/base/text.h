#pragma once

#include <fmt/core.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// Text is UTF-8 in a std::string, and so are byte arrays. Nothing here depends on the locale.
namespace ostrel::base {

/// For the few places where no text differs from the empty text.
using OptionalText = std::optional<std::string>;

enum class SplitMode { KeepEmpty, DropEmpty };

/// The pieces point into `text`.
std::vector<std::string_view> SplitViews(std::string_view text, std::string_view separator,
                                         SplitMode mode = SplitMode::KeepEmpty);
std::vector<std::string> Split(std::string_view text, std::string_view separator,
                               SplitMode mode = SplitMode::KeepEmpty);
/// Lines end in "\n", "\r\n" or "\r"; a final line end starts no further line.
std::vector<std::string> SplitLines(std::string_view text);
std::string Join(std::span<const std::string> pieces, std::string_view separator);

/// Without `characters`, these cut Unicode white space.
std::string_view Trim(std::string_view text, std::string_view characters = {});
std::string_view TrimStart(std::string_view text, std::string_view characters = {});
std::string_view TrimEnd(std::string_view text, std::string_view characters = {});
/// Empty, or nothing but white space.
bool IsBlank(std::string_view text);

bool Contains(std::string_view text, std::string_view part);
/// An empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// Case folding covers ASCII only.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// Malformed input becomes U+FFFD in all three.
std::u16string ToUtf16(std::string_view text);
std::string ToUtf8(std::u16string_view text);
std::string ToValidUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
size_t Utf16Length(std::string_view text);
std::string_view WithoutBom(std::string_view text);

/// Fills "{0}", "{1:f3}" and the like in a pattern that is only known at run time. A malformed
/// pattern or an index without an argument is a Format error.
std::string FormatIndexed(std::string_view pattern, std::span<const std::string> arguments);

}  // namespace ostrel::base
