#pragma once

#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

struct VyrEncrypts {
  /// The key, of eight characters, is the IV too; the result is Base64.
  static std::string DESEncrypt(std::string_view text, std::string_view key);
  static std::string DESDecrypt(std::string_view text, std::string_view key);
  static std::string md5(std::string_view text);
};

/// The helpers for input fields and GetPathChar are those of the publishing SDK.
struct VyrUtils : private sdk_infra::TovinUtils {
  using TovinUtils::ClearInputFeilds;
  using TovinUtils::FindAllInputField;
  using TovinUtils::GetFocusInput;
  using TovinUtils::GetPathChar;
  using TovinUtils::InputFields;
  using TovinUtils::SwitchFocus;

  /// Of the input field on that node.
  static std::string getText(const Weak<StageNode>& node);

  static bool checkPhone(std::string_view text);
  static bool checkPwd(std::string_view text);
  static bool checkCaptcha(std::string_view text);
  static bool checkIdCard(std::string_view text);

  static void saveUser(const std::string& phone, const std::string& pwd);
  /// "phone,password"; empty when there is no record, or none that can be decrypted.
  static std::string getUser();

  /// With the members of `params`, an object or null, as the query; the values are escaped.
  static std::string GetRequestURL(std::string url, const Json& params);
};

/// A reply of the account server, which is {"s": 1, "d": data} or {"s": other, "m": message}.
struct VyrResponse {
  bool succeeded = false;
  /// Of a success: the texts of the members of "d" that were asked for, in that order.
  std::vector<std::string> values = {};
  /// Of a failure; the server may give none.
  OptionalText message = {};

  /// A body that is no object fails with `networkMessage`.
  static VyrResponse Read(std::string_view body, const char* networkMessage,
                          const std::vector<std::string>& keys = {});
};

/// The account SDK's HTTP client. It gives up after 10 s, and never logs a query.
class VyrNetUtils final : public Behaviour {
  OSTREL_CLASS(VyrNetUtils, Behaviour, "VyrSpace")

 public:
  using OnText = Callback<void(const std::string&)>;

  static Weak<VyrNetUtils> Instance();
  void doGET(const std::string& url, OnText onSuccess, OnText onError);
};

}  // namespace ostrel::sdk
