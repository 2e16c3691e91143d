#include "app/game_step_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "app/sdk_manager.h"
#include "base/json.h"
#include "base/number.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "host/launch_records.h"
#include "host/launcher.h"
#include "packages/download/download_handler.h"
#include "packages/download/download_manager.h"
#include "reflect/type_builder.h"
#include "sdk/bridge/sdk_interface.h"
#include "sdk/tools/tool_sdk.h"

namespace ostrel::app {
namespace {

Json JsonOf(const Value& value) {
  if (value.IsNone()) return {};
  if (value.GetKind() == Value::Kind::Bool) return value.RawBool();
  if (value.GetKind() == Value::Kind::Integer) return value.RawInteger();
  if (value.GetKind() == Value::Kind::Double) return value.RawReal();
  return value.ToText();
}

Value ValueOf(const Json& json) {
  switch (json.GetKind()) {
    case Json::Kind::Null:
      return {};
    case Json::Kind::Bool:
      return Value(json.AsBool());
    case Json::Kind::Integer:
      return Value(json.AsInteger());
    case Json::Kind::Real:
      return Value(json.AsReal());
    case Json::Kind::Text:
      return Value(json.AsText());
    default:
      return Value(json.Dump());
  }
}

/// For scripts: the members of the app information, with an array or an object as its JSON text.
std::optional<GameStepController::PropertyMap> AppInfoMap() {
  if (!SDKManager::appInfo.IsObject()) return std::nullopt;
  GameStepController::PropertyMap map;
  for (const auto& [key, value] : SDKManager::appInfo.Members()) map.Set(key, ValueOf(value));
  return map;
}

/// A script may put its own in place of what the SDK supplied, or none.
void SetAppInfo(const std::optional<GameStepController::PropertyMap>& map) {
  if (!map) {
    SDKManager::appInfo = Json();
    return;
  }
  Json info = Json::Object();
  for (const auto& [key, value] : *map) info.Set(key, JsonOf(value));
  SDKManager::appInfo = std::move(info);
}

constexpr std::string_view kEpochForm = "yyyy-MM-dd HH:mm:ss";

/// The text form of the epoch, exactly: "yyyy-MM-dd HH:mm:ss".
DateTime ParseEpoch(std::string_view text) {
  const auto number = [&](size_t at, size_t length) {
    const std::string_view digits = text.substr(at, length);
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
      Throw(ErrorKind::Format, fmt::format("\"{}\" is no time of the form {}", text, kEpochForm));
    }
    return Parse<int>(digits);
  };
  if (text.size() != kEpochForm.size() || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    Throw(ErrorKind::Format, fmt::format("\"{}\" is no time of the form {}", text, kEpochForm));
  }
  return {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
}

/// From the controller's epoch, which, unlike the script clock's, may have been moved.
int64_t RecordTime() {
  return DateTime::Now().UnixMillisecondsAsUtc() -
         GameStepController::LOCAL_INITTIME_1970().UnixMillisecondsAsUtc();
}

void AddCommonProperties(const std::string& step, GameStepController::PropertyMap& args) {
  args.Set("record_time", Value(RecordTime()));
  if (const auto sdk = host::Launcher::GetConfigration<host::SDKConfigration>()) {
    args.Set("channel_id", Value(sdk->channelId));
  }
  args.Set("phone_device", Value(GameStepController::GetAppInfo("device_id")));
  if (step != GameStepController::AppStep) return;
  args.Set("version_name", Value(Application::GetVersion()));
  // Every system reports itself so; the analytics rely on it.
  args.Set("os_type", Value("Windows"));
}

void Track(const std::string& step, const GameStepController::PropertyMap& args) {
  Json properties = Json::Object();
  for (const auto& [key, value] : args) properties.Set(key, JsonOf(value));
  sdk::ToolSDK::GetInstance().TallyoData_track(step, properties);
}

}  // namespace

DateTime& GameStepController::LOCAL_INITTIME_1970() {
  static DateTime epoch = DateTime::LocalAt(0);
  return epoch;
}

void GameStepController::LogEvent(const std::string& step, std::optional<PropertyMap> args) {
  if (!sdk::SdkInterface::tallyoIsReady) return;
  if (!args) return Console::LogError(step + "打点没有参数");
  try {
    AddCommonProperties(step, *args);
    Track(step, *args);
    RecycleMap(std::move(*args));
  } catch (const std::exception&) {
    Console::LogError("step:" + step + "打点异常，请检查");
  }
}

void GameStepController::PushDownloadInfo() {
  while (auto map = TakeQueued()) LogEvent(ResourceFileDown, std::move(map));
}

OptionalText GameStepController::GetAppInfo(const std::string& key) {
  const Json* value = SDKManager::appInfo.IsObject() ? SDKManager::appInfo.Find(key) : nullptr;
  if (!value || value->GetKind() != Json::Kind::Text) return std::nullopt;
  return value->AsText();
}

void GameStepController::InitDownloadListener() {
  packages::DownloadManager::OnStop = &OnDownloadStop;
}

void GameStepController::OnDownloadStop(const Ref<packages::DownloadHandler>& handler) {
  try {
    if (!handler) Throw(ErrorKind::NullReference, "no download");
    PropertyMap map = SpawnMap();
    map.Set(
        "use_time",
        Value(std::chrono::duration<double, std::milli>(handler->LastDownloadCostTime).count()));
    map.Set("file_size", Value(handler->TotalLength.load()));
    map.Set("down_type", Value(1));
    map.Set("file_name", Value(handler->Url));
    map.Set("down_result", Value(handler->IsNormalDone ? 1 : 0));
    map.Set("retry_num", Value(handler->LastRetryTimes));
    Queues& state = State();
    const std::lock_guard lock(state.queueLock);
    state.pushList.push_back(std::move(map));
  } catch (const std::exception& error) {
    Console::LogError(std::string("记录文件下载打点信息异常，") + error.what());
  }
}

GameStepController::Queues& GameStepController::State() {
  static Queues state;
  return state;
}

std::optional<GameStepController::PropertyMap> GameStepController::TakeQueued() {
  Queues& state = State();
  const std::lock_guard lock(state.queueLock);
  if (state.pushList.empty()) return std::nullopt;
  PropertyMap first = std::move(state.pushList.front());
  state.pushList.pop_front();
  return first;
}

std::vector<GameStepController::PropertyMap> GameStepController::GetPushList() {
  Queues& state = State();
  const std::lock_guard lock(state.queueLock);
  return {state.pushList.begin(), state.pushList.end()};
}

void GameStepController::SetPushList(std::vector<PropertyMap> events) {
  Queues& state = State();
  const std::lock_guard lock(state.queueLock);
  state.pushList.assign(std::make_move_iterator(events.begin()),
                        std::make_move_iterator(events.end()));
}

GameStepController::PropertyMap GameStepController::SpawnMap() {
  Queues& state = State();
  const std::lock_guard lock(state.poolLock);
  if (state.pool.empty()) return {};
  PropertyMap map = std::move(state.pool.back());
  state.pool.pop_back();
  return map;
}

/// Only the controller's own copies come back here, never a map that a script holds. The scripts'
/// events come back too, so the pool has a limit.
void GameStepController::RecycleMap(PropertyMap map) {
  constexpr size_t kPoolLimit = 64;
  map.Clear();
  Queues& state = State();
  const std::lock_guard lock(state.poolLock);
  if (state.pool.size() < kPoolLimit) state.pool.push_back(std::move(map));
}

void GameStepController::Describe(TypeBuilder<GameStepController>& type) {
  type.StaticField("toLoginPageStartTime", &toLoginPageStartTime)
      .StaticField("AppStep", &AppStep)
      .StaticField("ResourceFileDown", &ResourceFileDown)
      .StaticProperty("appInfo", &AppInfoMap, &SetAppInfo)
      .StaticProperty(
          "LOCAL_INITTIME_1970", [] { return LOCAL_INITTIME_1970().Format(kEpochForm); },
          [](std::string_view text) { LOCAL_INITTIME_1970() = ParseEpoch(text); })
      .StaticProperty("pushList", &GetPushList, &SetPushList)
      .StaticMethod("InitDownloadListener", &InitDownloadListener)
      .StaticMethod("OnDownloadStop", &OnDownloadStop)
      .StaticMethod("LogEvent", &LogEvent)
      .StaticMethod("PushDownloadInfo", &PushDownloadInfo)
      .StaticMethod("GetAppInfo", &GetAppInfo);
}

}  // namespace ostrel::app
