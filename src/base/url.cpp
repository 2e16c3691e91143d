/*
 * Takes absolute addresses apart, tells http and file addresses from others, and escapes and
 * unescapes percent codes. Url::Parse cuts off the scheme and the fragment, lets ReadAuthority
 * fill in host and port, and keeps the remainder as the target.
 */
#include "base/url.h"

#include <algorithm>
#include <charconv>

#include "base/number.h"
#include "base/text.h"

namespace ostrel::base {
namespace {

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsSchemeCharacter(char c) { return IsLetterOrDigit(c) || c == '+' || c == '-' || c == '.'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

int DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  return scheme == "https" || scheme == "wss" ? 443 : 0;
}

bool ReadAuthority(std::string_view authority, Url& url) {
  // Drops user information. Without an '@', npos + 1 wraps to 0 and nothing is removed.
  authority.remove_prefix(authority.rfind('@') + 1);
  const bool bracketed = authority.starts_with('[');
  const size_t hostEnd = authority.find(bracketed ? ']' : ':');
  if (bracketed && hostEnd == authority.npos) return false;
  url.host = bracketed ? authority.substr(1, hostEnd - 1) : authority.substr(0, hostEnd);
  if (url.host.empty() || Contains(authority, " ")) return false;

  // What follows the host: empty, ":" or ":port". The min covers a host without a colon, where
  // hostEnd is npos.
  const std::string_view rest =
      authority.substr(bracketed ? hostEnd + 1 : std::min(hostEnd, authority.size()));
  // The port that Parse set from the scheme stands, also for "host:".
  if (rest.empty() || rest == ":") return true;
  const auto port = TryParse<uint16_t>(rest.substr(1));
  url.port = port.value_or(0);
  return rest[0] == ':' && port;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view address) {
  const size_t schemeEnd = address.find("://");
  // Control characters are refused in the whole address, so no line break gets into the host or
  // target.
  if (schemeEnd == 0 || schemeEnd == address.npos || std::ranges::any_of(address, IsControl)) {
    return std::nullopt;
  }
  Url url;
  url.scheme = ToLower(address.substr(0, schemeEnd));
  // Set before ReadAuthority, which replaces it only when the address names a port.
  url.port = DefaultPort(url.scheme);
  address = address.substr(schemeEnd + 3);
  address = address.substr(0, address.find('#'));
  const std::string_view authority = address.substr(0, address.find_first_of("/?"));
  if (!std::ranges::all_of(url.scheme, IsSchemeCharacter) || !ReadAuthority(authority, url)) {
    return std::nullopt;
  }
  url.target = address.substr(authority.size());
  if (!url.target.starts_with('/')) url.target.insert(0, "/");
  return url;
}

bool IsHttpAddress(std::string_view address) {
  return EqualsIgnoreCase(address.substr(0, 7), "http://") ||
         EqualsIgnoreCase(address.substr(0, 8), "https://");
}

std::optional<std::string> LocalFileOf(std::string_view address) {
  if (address.starts_with('/')) return std::string(address);
  if (!EqualsIgnoreCase(address.substr(0, 7), "file://")) return std::nullopt;
  address.remove_prefix(7);
  if (address.starts_with("localhost/")) address.remove_prefix(address.find('/'));
  return PercentDecode(address);
}

std::string PercentEncode(std::string_view text, SpaceAs space) {
  std::string encoded;
  for (const char c : text) {
    if (IsLetterOrDigit(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else if (c == ' ' && space == SpaceAs::Plus) {
      encoded += '+';
    } else {
      // Works on bytes, so "é" becomes "%C3%A9". The cast keeps bytes from 0x80 up from being
      // formatted as negative numbers.
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

std::string PercentDecode(std::string_view text, SpaceAs space) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* digits = text.data() + i + 1;
    unsigned char byte = 0;
    // Both digits have to be hexadecimal: in "%4G" the parse stops after one, and the '%' is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i] == '+' && space == SpaceAs::Plus ? ' ' : text[i];
    }
  }
  return decoded;
}

}  // namespace ostrel::base
