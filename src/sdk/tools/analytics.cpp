/*
 * Gathers events as lines of JSON in memory and appends them to a file in the persistent data
 * folder. Track merges the properties and Record builds the line; LateUpdate adds scene changes
 * and then writes out what has piled up. Events before StartRecording are dropped, but super
 * properties set earlier are kept and appear in the first events.
 */
#include "sdk/tools/analytics.h"

#include <algorithm>

#include "base/files.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "engine/scene/scene.h"
#include "reflect/type_builder.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {
namespace {

std::string Folder() { return path::Combine(Application::GetPersistentDataPath(), "analytics"); }

/// A run that quits takes it away, so one that is found is that of a crash.
std::string RunMark() { return path::Combine(Folder(), "running"); }

void SetAll(Json& target, const Json& properties) {
  if (!properties.IsObject()) return;
  for (const auto& [key, value] : properties.Members()) target.Set(key, value);
}

}  // namespace

std::string AnalyticsRecorder::EventFile() { return path::Combine(Folder(), "events.jsonl"); }

void AnalyticsRecorder::StartRecording() {
  // Raised before the first Track, since Record ignores events while it is false. A second call
  // ends here.
  if (std::exchange(isRecording_, true)) return;
  // Folder and mark are looked up before the block below creates them; the other way round, no
  // install would be noticed and every start would look like a crash.
  if (!files::FolderExists(Folder())) Track("app_install");
  if (files::Exists(RunMark())) Track("app_crash");
  Track("app_start");
  Guarded([] {
    files::CreateFolder(Folder());
    files::Write(RunMark(), "");
  });
}

void AnalyticsRecorder::Track(const std::string& eventName, const Json& properties) {
  // Works on a copy, so an event's own value wins for that event only: with a super property level
  // 1 and an event's level 2, the line says 2 and the next event says 1 again.
  Json all = superProperties_;
  SetAll(all, properties);
  Record("track", eventName, all);
}

void AnalyticsRecorder::SetSuperProperties(const Json& properties) {
  SetAll(superProperties_, properties);
}

void AnalyticsRecorder::Record(const char* type, const Json& eventName, const Json& properties) {
  if (!isRecording_) return;
  const std::string line = Json::Object({{"type", type},
                                         {"event", eventName},
                                         {"time", sdk_infra::TovinUtils::GetTimestamp()},
                                         {"app_id", appId},
                                         {"server", serverUrl},
                                         {"device_id", Device::GetUniqueId()},
                                         {"account_id", accountId_},
                                         {"properties", properties}})
                               .Dump();
  if (enableLog) Console::Log(line);
  unwritten_ += line + "\n";
}

void AnalyticsRecorder::Flush() {
  if (unwritten_.empty()) return;
  // The buffer is emptied before the append runs, so no line is written twice.
  Guarded([&] { files::Append(EventFile(), std::exchange(unwritten_, {})); });
}

void AnalyticsRecorder::TrackScenes() {
  // The name was saved on loading because a scene that is gone can no longer be asked for it.
  for (const auto& [scene, name] : scenes_) {
    if (!scene) Track("scene_unload", Json::Object({{"scene_name", name}}));
  }
  // Only after the loop above, which needs these entries to report them.
  std::erase_if(scenes_, [](const auto& known) { return !known.first; });
  for (const Weak<Scene>& scene : Scene::Loaded()) {
    if (std::ranges::any_of(scenes_, [&](const auto& known) { return known.first == scene; }))
      continue;
    scenes_.emplace_back(scene, scene->GetName());
    Track("scene_load", Json::Object({{"scene_name", scene->GetName()}}));
  }
}

void AnalyticsRecorder::LateUpdate() {
  if (!isRecording_) return;
  // Comes before Flush so that scene events are written in the frame that noticed them.
  TrackScenes();
  Flush();
}

void AnalyticsRecorder::OnApplicationQuit() {
  if (!isRecording_) return;
  Track("app_end");
  Flush();
  // The mark goes last: a run that ends before this point is reported as a crash by the next
  // start.
  files::Delete(RunMark());
}

void AnalyticsRecorder::Describe(TypeBuilder<AnalyticsRecorder>& type) {
  type.Hidden()
      .Field("enableLog", &AnalyticsRecorder::enableLog)
      .Field("appId", &AnalyticsRecorder::appId)
      .Field("serverUrl", &AnalyticsRecorder::serverUrl);
}

void TovinTallyo::SetParams(const std::string& appId, const std::string& serverUrl,
                            bool enableLog) {
  // Record reads these fields for each line, so a change applies to later events, and lines
  // already built keep the old values.
  const Weak<AnalyticsRecorder> recorder = Recorder();
  recorder->appId = appId;
  recorder->serverUrl = serverUrl;
  recorder->enableLog = enableLog;
}

void TovinTallyo::Describe(TypeBuilder<TovinTallyo>& type) {
  DescribeSingleUI(type, sdk_infra::TovinResType::Blueprint, "TovinSDK/Blueprints/TovinTallyo");
}

}  // namespace ostrel::sdk
