#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "sdk_infra/panels/single_ui.h"

namespace ostrel::engine {
class Scene;
}

namespace ostrel::sdk {

/// The analytics layer. It appends one JSON object a line to EventFile, for a collector to ship to
/// the server that each line names. What it is given before StartRecording is dropped.
class AnalyticsRecorder final : public Behaviour {
  OSTREL_CLASS(AnalyticsRecorder, Behaviour, "TovinSpace")

 public:
  bool enableLog = false;
  std::string appId;
  std::string serverUrl;

  static std::string EventFile();

  /// From now on it records by itself the install, the start, the end, that the last run has
  /// crashed, and the loading and unloading of scenes.
  void StartRecording();

  void Track(const std::string& eventName, const Json& properties = {});
  void UserSet(const Json& properties) { Record("user_set", {}, properties); }
  /// They go into every later event that has no property of the same name.
  void SetSuperProperties(const Json& properties);
  void Login(const std::string& accountId) { accountId_ = accountId; }
  /// Writes what it holds, as it does at the end of every frame.
  void Flush();

 protected:
  void LateUpdate() override;
  void OnApplicationQuit() override;

 private:
  void Record(const char* type, const Json& eventName, const Json& properties);
  void TrackScenes();

  bool isRecording_ = false;
  std::string accountId_;
  Json superProperties_ = Json::Object();
  std::vector<std::pair<Weak<Scene>, std::string>> scenes_;
  std::string unwritten_;
};

/// The node that carries the analytics layer.
class TovinTallyo final : public sdk_infra::TovinSingleUI<TovinTallyo> {
  OSTREL_CLASS(TovinTallyo, sdk_infra::TovinSingleUI<TovinTallyo>, "TovinSpace")

 public:
  /// Asking for the instance has made the node, which is all there is to do.
  void Init() {}
  void SetParams(const std::string& appId, const std::string& serverUrl, bool enableLog);
  Weak<AnalyticsRecorder> Recorder() const { return GetOrAddComponent<AnalyticsRecorder>(); }
};

}  // namespace ostrel::sdk
