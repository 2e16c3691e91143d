#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/text.h"
#include "reflect/callback.h"

namespace ostrel::app {

/// The launch step that starts the publisher SDK. It takes every result itself until both the
/// notch and the extra data are in, and then leaves the results to the scripts. It has no time-out,
/// and after a failed start it never completes.
class SDKManager {
 public:
  /// The body of the extra-data reply or, failing that, of the SDK's start.
  static inline OptionalText extraData;
  /// An object, once the SDK has supplied it.
  static inline Json appInfo;

  static void Init(const Callback<void()>& callback);
  /// Whether the step expects the result; any other is dropped with a warning.
  static bool OnSDKCallBack(int head, const std::string& body);

 private:
  static void InitSdk(const Callback<void()>& callback);
  static void StartWithSDK(const std::string& body);
  static void OnNotch(const std::string& body);
  static void OnExtraData(const std::string& body);
  static void OnExtraDataFailed(const std::string& body);
  static void InvokeInitCallback();

  static inline Callback<void()> initCallback;
  static inline bool notchInitDone = true;
  static inline bool extraInitDone = true;
};

/// The settings that the extra data carries as a JSON text under "other".
class SDKExtraData {
 public:
  /// Text that is not JSON is an error.
  void InitData(std::string_view json);
  /// Null when there is none.
  const Json* GetOtherData(std::string_view key) const { return otherDatas.Find(key); }
  bool IsDebug() const;

 private:
  Json otherDatas;
};

}  // namespace ostrel::app
