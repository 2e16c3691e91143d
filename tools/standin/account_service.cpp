/*
 * Answers the account operations from a map of password digests, wrapping each reply with `s` as 1
 * for success or 0 for a refusal.
 */
#include "standin/account_service.h"

#include "base/crypto.h"

namespace ostrel::standin {
namespace {

Json Success(Json data = Json::Object()) {
  return Json::Object({{"s", 1}, {"d", std::move(data)}, {"m", ""}});
}
Json Refusal(const char* message) { return Json::Object({{"s", 0}, {"m", message}}); }

}  // namespace

std::optional<Json> AccountService::Answer(const Request& request) {
  if (!request.path.starts_with(kBase)) return std::nullopt;
  const std::string operation = request.path.substr(kBase.size());
  if (operation == "/login") return Login(request.Field("acc"), request.Field("pwd"));
  if (operation == "/code") return Success();
  if (operation == "/getmoney") return Success(Json::Object({{"money", "0"}}));
  if (operation == "/regbyacc") {
    // Registering stores an empty digest, which the first login then fills in. The insertion fails
    // when the account is already known, and that is the refusal.
    return digests_.try_emplace(request.Field("account")).second ? Success()
                                                                 : Refusal("账号已存在");
  }
  if (operation == "/getpwdbyphone") {
    if (request.Field("code") != kCaptcha) return Refusal("验证码错误");
    digests_[request.Field("phone")] = request.Field("pwd");
    return Success();
  }
  return std::nullopt;
}

Json AccountService::Login(const std::string& account, const std::string& digest) {
  if (account.empty()) return Refusal("请输入账号");
  // Creates an empty entry for an unknown account, so it takes the same path as one that is only
  // registered.
  std::string& known = digests_[account];
  if (known.empty()) known = digest;
  if (known != digest) return Refusal("账号或密码错误");
  // The id is derived from the account and so stays the same at each login, while the token is
  // new.
  return Success(Json::Object(
      {{"user_id", "u" + Md5Hex(account).substr(0, 8)}, {"token", ToHex(RandomBytes(16))}}));
}

}  // namespace ostrel::standin
