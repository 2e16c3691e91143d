#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "engine/scene/component.h"
#include "sdk_infra/state/records.h"

namespace ostrel::engine {
class InputField;
class TextGraphic;
}  // namespace ostrel::engine

namespace ostrel::sdk_infra {

/// The SDK's helpers. A dictionary is a JSON object, and an absent one is null.
struct TovinUtils {
  enum class ADDRESSFAM { IPv4, IPv6 };
  using InputFields = std::vector<Weak<InputField>>;

  static std::string GetPathChar() { return "/"; }
  static std::string DealPath(std::string_view path) { return ReplaceAll(path, "\\", "/"); }
  static std::string Join(std::string_view firstPath, const std::vector<std::string>& pathList);
  static std::string PathJoin(const std::vector<std::string>& pathList);
  /// Milliseconds since 1970.
  static int64_t GetTimestamp();
  static int64_t GetTimestampWithSeconds();

  static std::string MD5(std::string_view content);
  static std::string GetMD5HashFromFile(std::string_view fileName, bool toUpper = false);
  /// Of the file at that path; a failure is logged and gives the empty text, as in Base64Decode.
  static std::string GetSHA1(std::string_view path);
  /// Adds the padding that is missing.
  static std::string Base64Decode(std::string_view value);

  /// The MD5 of the unescaped pairs but "sign", by key, and then the key; none without pairs.
  static OptionalText GetSign(const Json& parameters, std::string_view signMd5);
  static OptionalText GetSignNotOrder(const Json& parameters, std::string_view signMd5);
  static Json DictionaryOrder(const Json& dictionary);
  /// The values go in as they stand.
  static std::string GetRequestURL(std::string_view url, const Json& param);

  /// A missing key is logged, and gives the empty text.
  static std::string GetValueFromDic(const Json& dictionary, std::string_view key);
  /// The empty text in place of anything missing or null.
  static Json SafetyGetDictValue(const Json& dictionary, std::string_view key);
  /// Without the pairs whose value is blank or null.
  static Json DeleteEmpty(const Json& param);
  /// Flattens the init reply: each member of a "urls" entry behind that entry's "host", then the
  /// other members, which stay in `data`. A name that comes twice is an Argument error.
  static Json ParseUrls(Json& data);
  static std::string encodePayParams(const TovinPayInfo& data, const Json& productDic);
  static std::string encodeGameData(const TovinRoleInfo& data);
  static bool isIn(const std::vector<std::string>& all, std::string_view dest);

  static bool IsNull(const OptionalText& value) { return !value || value->empty(); }
  /// True for none, an empty text and a list with an empty text. It then logs a console error, and
  /// sends the message as a result unless `callbackCode` is 0.
  static bool IsInvalid(std::string_view methodName, int callbackCode, std::string_view paramName,
                        const Value& paramValue);
  /// None is an Argument error.
  static void checkNotNullParameter(const Value& value, std::string_view paramName = {});

  static bool HasNative();
  static void Exit();
  static bool IsNetValide() { return GetNetType() != 0; }
  static int GetNetType();
  /// From now on, a change of the reachability is a result within 3 s. Each call adds a timer.
  static void StartNetMonitor();
  static std::string GetMacAddress();
  /// The last address of that family; none for IPv6 on a system without it.
  static OptionalText GetIP(ADDRESSFAM Addfam);

  template <class T>
  static std::vector<Weak<T>> FindAllInputField(const Component& component) {
    return component.GetComponentsInChildren<T>();
  }
  static Weak<InputField> GetFocusInput(const InputFields& list);
  /// To the field after the focused one, or to the first.
  static void SwitchFocus(const InputFields& list);
  static void ClearInputFeilds(const InputFields& list);
  static void SetTextWithLocal(const Weak<TextGraphic>& widget, std::string_view content);
};

}  // namespace ostrel::sdk_infra
