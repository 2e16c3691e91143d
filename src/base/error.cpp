/*
 * Creates errors and puts them into words. FullText writes an error's type name and message, then
 * its stack text if it has one, and goes on to the inner error in the same way, so the root cause
 * comes last.
 */
#include "base/error.h"

#include <array>

namespace ostrel::base {

Error::Error(ErrorKind kind, std::string message, std::exception_ptr inner)
    : kind_(kind), message_(std::move(message)) {
  inner_ = std::move(inner);
}

void Throw(ErrorKind kind, std::string_view message) { throw Error(kind, std::string(message)); }

std::string ErrorTypeName(const std::exception& error) {
  // Indexed by the value of ErrorKind, so the order must be that of the enum. The assertion below
  // compares the counts, and would not notice two names that are swapped.
  static constexpr std::array kNames = {"Application",
                                        "Argument",
                                        "DivideByZero",
                                        "Format",
                                        "IndexOutOfRange",
                                        "InvalidCast",
                                        "InvalidData",
                                        "InvalidOperation",
                                        "Io",
                                        "KeyNotFound",
                                        "Lua",
                                        "Network",
                                        "NotSupported",
                                        "NullReference",
                                        "Overflow",
                                        "Cancelled",
                                        "Timeout"};
  static_assert(kNames.size() == static_cast<size_t>(ErrorKind::Timeout) + 1);
  const auto* own = dynamic_cast<const Error*>(&error);
  // ErrorKind::Io gives "IoError"; an exception of another type gives plain "Error".
  return std::string(own ? kNames[static_cast<size_t>(own->Kind())] : "") + "Error";
}

std::string FullText(const std::exception& error) {
  std::string text = ErrorTypeName(error) + ": " + error.what();
  const auto* own = dynamic_cast<const Error*>(&error);
  if (!own) return text;
  if (!own->StackText().empty()) text += "\n" + own->StackText();
  if (own->Inner()) {
    try {
      // An exception_ptr cannot be looked into directly, so it is thrown again and caught by
      // reference, which keeps its real type for the recursive call. The result reads like
      // "FormatError: bad entry", then "caused by IoError: read failed" on a new line.
      std::rethrow_exception(own->Inner());
    } catch (const std::exception& inner) {
      text += "\ncaused by " + FullText(inner);
    }
  }
  return text;
}

}  // namespace ostrel::base
