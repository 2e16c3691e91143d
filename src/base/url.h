#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// The pieces of an absolute address.
struct Url {
  std::string scheme;  ///< lower case
  std::string host;    ///< an IPv6 address comes without its brackets
  int port = 0;        ///< the scheme's own when the address names none
  std::string target;  ///< path and query, at least "/"

  static std::optional<Url> Parse(std::string_view address);
};

/// Whether the scheme is http or https.
bool IsHttpAddress(std::string_view address);

/// The file that an absolute path or a "file://" address names.
std::optional<std::string> LocalFileOf(std::string_view address);

enum class SpaceAs { Percent20, Plus };

/// Escapes everything but letters, digits and "-_.~", with upper-case digits.
std::string PercentEncode(std::string_view text, SpaceAs space = SpaceAs::Percent20);
/// A malformed escape stays as it is.
std::string PercentDecode(std::string_view text, SpaceAs space = SpaceAs::Percent20);

}  // namespace ostrel::base
