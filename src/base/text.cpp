/*
 * Handles UTF-8 text: it splits, joins and trims, folds ASCII case, converts to and from UTF-16,
 * and fills patterns known only at run time. Work that needs whole characters goes through
 * TakeCharacter, which shortens the view it is given, so a loop that runs until the view is empty
 * visits the entire text. Malformed input counts as U+FFFD there, which gives the trimming,
 * ToUtf16, ToValidUtf8 and Utf16Length the same idea of where a character ends. FormatIndexed
 * finds the placeholders and leaves each to FillPlaceholder, which shapes the argument with Styled
 * and then pads it.
 */
#include "base/text.h"

#include <utf8cpp/utf8/unchecked.h>

#include <algorithm>
#include <cstdlib>

#include "base/number.h"

namespace ostrel::base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

/// Takes one character, or one malformed sequence, off the front of a text that is not empty.
char32_t TakeCharacter(std::string_view& text) {
  const char* next = text.data();
  uint32_t character = 0;
  if (utf8::internal::validate_next(next, text.data() + text.size(), character) ==
      utf8::internal::UTF8_OK) {
    text.remove_prefix(next - text.data());
    return character;
  }
  // Read before the lead byte goes, since the text then starts elsewhere. Only continuation bytes
  // that are really there are dropped with it: E2 82 'A' declares three bytes, loses two for one
  // U+FFFD, and 'A' is kept. A stray 80 declares none and goes alone, so each call takes at least
  // one byte and the callers' loops end.
  const ptrdiff_t declared = utf8::internal::sequence_length(text.data());
  text.remove_prefix(1);
  for (ptrdiff_t i = 1; i < declared && !text.empty() && IsContinuation(text[0]); ++i) {
    text.remove_prefix(1);
  }
  return kReplacement;
}

bool IsWhiteSpace(char32_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// An empty set stands for white space. The set is taken by value, so eating it up here leaves the
// caller's view whole for the next character.
bool IsTrimmed(char32_t character, std::string_view characters) {
  if (characters.empty()) return IsWhiteSpace(character);
  while (!characters.empty()) {
    if (TakeCharacter(characters) == character) return true;
  }
  return false;
}

// Bytes of a multi-byte character are 0x80 or above and fall outside both ranges, so folding byte
// by byte leaves them intact.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

[[noreturn]] void ThrowBadPattern(std::string_view fault) {
  Throw(ErrorKind::Format, fmt::format("bad format pattern: {}", fault));
}

/// "fN" and "dN" shape an argument that is a number; any other style leaves it as it is.
std::string Styled(const std::string& argument, std::string_view style) {
  if (style.empty()) return argument;
  const char letter = LowerAscii(style[0]);
  // "f" alone means two decimals and "d" alone no minimum of digits. A count that does not parse,
  // as in "fx", leaves the argument unchanged instead of raising an error.
  const auto digits =
      style.size() == 1 ? (letter == 'f' ? 2 : 0) : TryParse<uint8_t>(style.substr(1));
  if (digits && letter == 'f') {
    if (auto real = TryParse<double>(argument)) return FixedText(*real, *digits);
  } else if (digits && letter == 'd') {
    if (auto integer = TryParse<int64_t>(argument)) {
      // The width that fmt pads to includes the sign, so a negative number gets one column more:
      // with "d3", 7 becomes "007" and -7 becomes "-007".
      return fmt::format("{:0{}}", *integer, std::max(1, *digits + (*integer < 0)));
    }
  }
  return argument;
}

/// A placeholder is "index[,width][:style]"; a negative width pads on the right.
std::string FillPlaceholder(std::string_view placeholder, std::span<const std::string> arguments) {
  const size_t colon = placeholder.find(':');
  // The comma is sought only ahead of the colon. "0,-8:f2" gives index 0, width -8 and style "f2".
  const std::string_view head = placeholder.substr(0, colon);
  const size_t comma = head.find(',');
  const auto index = TryParse<uint32_t>(head.substr(0, comma));
  const auto width = comma == head.npos ? 0 : TryParse<int16_t>(head.substr(comma + 1));
  if (!index || !width) ThrowBadPattern(fmt::format("'{{{}}}' is no placeholder", placeholder));
  if (*index >= arguments.size()) ThrowBadPattern(fmt::format("there is no argument {}", *index));

  std::string text =
      Styled(arguments[*index], colon == placeholder.npos ? "" : placeholder.substr(colon + 1));
  const size_t columns = std::abs(*width);
  // Capping the length at the width keeps the unsigned subtraction from wrapping when the text is
  // already wider; such a text is not cut. Width counts UTF-16 units: "abc" at 5 gets two spaces
  // in front, at -5 two behind.
  text.insert(*width < 0 ? text.size() : 0, columns - std::min(columns, Utf16Length(text)), ' ');
  return text;
}

}  // namespace

// With KeepEmpty, "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. An empty
// separator matches nowhere, so the text stays in one piece.
std::vector<std::string_view> SplitViews(std::string_view text, std::string_view separator,
                                         SplitMode mode) {
  std::vector<std::string_view> pieces;
  while (true) {
    const size_t end = separator.empty() ? text.npos : text.find(separator);
    const std::string_view piece = text.substr(0, end);
    if (!piece.empty() || mode == SplitMode::KeepEmpty) pieces.push_back(piece);
    if (end == text.npos) return pieces;
    text.remove_prefix(end + separator.size());
  }
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, SplitMode mode) {
  const auto views = SplitViews(text, separator, mode);
  return {views.begin(), views.end()};
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == text.npos) break;
    // Taking "\r\n" as one line end keeps it from adding an empty line between the two characters.
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

std::string Join(std::span<const std::string> pieces, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += separator;
    text += pieces[i];
  }
  return text;
}

std::string_view Trim(std::string_view text, std::string_view characters) {
  return TrimEnd(TrimStart(text, characters), characters);
}

std::string_view TrimStart(std::string_view text, std::string_view characters) {
  // `rest` runs one character ahead, and `text` follows only once that character proved to be one
  // to cut, so the first character to keep stays in.
  std::string_view rest = text;
  while (!rest.empty() && IsTrimmed(TakeCharacter(rest), characters)) text = rest;
  return text;
}

std::string_view TrimEnd(std::string_view text, std::string_view characters) {
  while (!text.empty()) {
    size_t start = text.size() - 1;
    while (start > 0 && IsContinuation(text[start])) --start;
    std::string_view last = text.substr(start);
    // Stepping back over continuation bytes may pass more than one character: in a space followed
    // by a stray 80 it stops at the space. Bytes left over after the first character show this,
    // and the trimming ends there.
    if (!IsTrimmed(TakeCharacter(last), characters) || !last.empty()) break;
    text = text.substr(0, start);
  }
  return text;
}

bool IsBlank(std::string_view text) { return TrimStart(text).empty(); }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  // An empty `from` would be found at 0 forever. The search goes on behind each match and never
  // looks at what was put in: "aaa" with "aa" to "a" gives "aa".
  for (size_t at; !from.empty() && (at = text.find(from)) != text.npos;) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  result += text;
  return result;
}

std::string ToLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerAscii(c);
  return result;
}

std::string ToUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, LowerAscii, LowerAscii);
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string units;
  // No character takes more units than it has bytes, so this one allocation suffices.
  units.reserve(text.size());
  while (!text.empty()) {
    const char32_t c = TakeCharacter(text);
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      // U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D; the low ten bits, 0x200,
      // give DE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return units;
}

std::string ToUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate directly before a low one makes a pair, and the low one is consumed
    // with it. Any other surrogate is replaced, because the unchecked append below does not test
    // for them.
    if ((c & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
      c = 0x10000 + ((c & 0x3FF) << 10) + (text[++i] & 0x3FF);
    } else if ((c & 0xF800) == 0xD800) {
      c = kReplacement;
    }
    utf8::unchecked::append(c, std::back_inserter(bytes));
  }
  return bytes;
}

bool IsValidUtf8(std::string_view bytes) {
  return utf8::is_valid(bytes.data(), bytes.data() + bytes.size());
}

std::string ToValidUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  while (!bytes.empty()) utf8::unchecked::append(TakeCharacter(bytes), std::back_inserter(text));
  return text;
}

// Counts what ToUtf16 would produce without building it.
size_t Utf16Length(std::string_view text) {
  size_t length = 0;
  while (!text.empty()) length += TakeCharacter(text) < 0x10000 ? 1 : 2;
  return length;
}

std::string_view WithoutBom(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::string FormatIndexed(std::string_view pattern, std::span<const std::string> arguments) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '{' && c != '}') {
      text += c;
    } else if (i + 1 < pattern.size() && pattern[i + 1] == c) {
      text += pattern[++i];
    } else {
      const size_t close = pattern.find('}', i);
      // For a lone '}' the search finds that brace itself, hence the separate test on `c`.
      if (c == '}' || close == pattern.npos) ThrowBadPattern("a brace has no partner");
      text += FillPlaceholder(pattern.substr(i + 1, close - i - 1), arguments);
      i = close;
    }
  }
  return text;
}

}  // namespace ostrel::base
