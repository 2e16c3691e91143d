#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace ostrel::base {

enum class ErrorKind {
  Application,
  Argument,
  DivideByZero,
  Format,
  IndexOutOfRange,
  InvalidCast,
  InvalidData,
  InvalidOperation,
  Io,
  KeyNotFound,
  Lua,
  Network,
  NotSupported,
  NullReference,
  Overflow,
  Cancelled,
  Timeout,
};

/// The one exception type of the runtime: a kind, a message and the error that caused it, if any.
class Error : public std::exception {
 public:
  Error(ErrorKind kind, std::string message, std::exception_ptr inner = nullptr);

  const char* what() const noexcept override { return message_.c_str(); }
  ErrorKind Kind() const { return kind_; }
  const std::exception_ptr& Inner() const { return inner_; }

  /// Where it happened, when that is known: a Lua traceback, for instance.
  const std::string& StackText() const { return stackText_; }

 protected:
  void SetStackText(std::string text) { stackText_ = std::move(text); }

 private:
  ErrorKind kind_;
  std::string message_;
  std::string stackText_;
  std::exception_ptr inner_;
};

[[noreturn]] void Throw(ErrorKind kind, std::string_view message);

/// "FormatError", "IoError" and so on; "Error" for an exception that is not ours.
std::string ErrorTypeName(const std::exception& error);

/// Type name and message, then the stack text and the chain of inner errors.
std::string FullText(const std::exception& error);

}  // namespace ostrel::base

// Every folder writes the foundation's names unqualified.
namespace ostrel {
using namespace base;
}
