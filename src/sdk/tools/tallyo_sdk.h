#pragma once

#include <map>
#include <string>

#include "base/json.h"
#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk {

struct TallyoConstConfiguration {
  /// From a result code to the step of the launch funnel that it marks.
  static const std::map<int, std::string>& TrackingEventMap();
  /// The empty text for a code that marks none.
  static std::string GetTrackingStep(int code);
};

/// Checks events, gives them the common properties and hands them to the analytics layer. A name
/// or a key is a letter and at most 49 letters, digits or underscores; anything else is logged and
/// not sent. Properties are an object, or null.
class TallyoSDK {
 public:
  /// Whether SetTallyoConfig has started the analytics layer.
  static inline bool mInited = false;

  /// The first call registers the listener that turns results into steps.
  static TallyoSDK& GetInstance();

  /// The channel's own parameters win over these. `autoLog` has no effect.
  void SetTallyoConfig(const std::string& appId, const std::string& serverUrl, bool enableLog,
                       bool autoLog);

  // In these three, a "cps" among the properties while the session has one is an Argument error,
  // as is a "step" in the first.
  void StepTrack(const std::string& step, Json properties = {});
  void Track(const std::string& eventName, Json properties = {});
  void UserSet(Json properties);

  void TallyoData_SuperProperties(const Json& properties);
  void SetAccountID(const std::string& id);
  /// The device's id, not what SetAccountID was given.
  std::string GetAccountID();
  void Flush();
  void Test();

  static Json GetCommonParam();

 private:
  class OnResultListener;

  TallyoSDK();

  /// Of all the progress results of one patch, only the first is a step.
  static inline bool startDownloadHotCalled = false;
};

}  // namespace ostrel::sdk
