#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/json.h"
#include "standin/http_server.h"

namespace ostrel::standin {

/// The phone-number account server. Its accounts last as long as the process, so it takes an
/// account that it has not seen as a new one, whose password is that of its first login.
class AccountService {
 public:
  static constexpr std::string_view kBase = "/index.php/KvAccount";
  /// No text message is sent: the captcha is always this.
  static constexpr std::string_view kCaptcha = "1234";

  /// Nothing for a path that is not its own.
  std::optional<Json> Answer(const Request& request);

 private:
  Json Login(const std::string& account, const std::string& digest);

  /// By account; empty until the first login.
  std::map<std::string, std::string> digests_;
};

}  // namespace ostrel::standin
