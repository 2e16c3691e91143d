#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/ordered_map.h"
#include "base/text.h"
#include "reflect/value.h"

namespace ostrel::packages {
class DownloadHandler;
}

namespace ostrel::app {

/// Reports the launch's progress and the finished downloads as analytics events. The host reports
/// one launch step; the scripts report the others and flush the downloads.
class GameStepController {
  OSTREL_STATIC_CLASS(GameStepController, "")

 public:
  /// Names to values: texts, integers and reals.
  using PropertyMap = OrderedMap<std::string, Value>;

  /// Real seconds since start-up at the post-SDK set-up.
  static inline float toLoginPageStartTime = 0;
  static inline std::string AppStep = "app_step";
  static inline std::string ResourceFileDown = "resource_file_down";
  /// The epoch on the local clock. "record_time" counts from here, so under summer time it is not
  /// Unix time; the analytics rely on it as it is. Scripts may move it.
  static DateTime& LOCAL_INITTIME_1970();

  /// Makes OnDownloadStop the download engine's stop hook, in place of any other.
  static void InitDownloadListener();
  /// Queues one download event. The engine calls it on its workers, under its lock.
  static void OnDownloadStop(const Ref<packages::DownloadHandler>& handler);

  /// Sends nothing until the SDK's analytics is ready. Adds the time, the channel, the device and,
  /// for launch steps, the app's version and system.
  static void LogEvent(const std::string& step, std::optional<PropertyMap> args);
  /// Sends the queued download events; before the analytics is ready they are lost.
  static void PushDownloadInfo();
  /// A text of the SDK's app information, or none.
  static OptionalText GetAppInfo(const std::string& key);

  /// Copies of the queued download events, taken under the lock that the download workers take.
  static std::vector<PropertyMap> GetPushList();
  /// Replaces the queued download events, under that lock.
  static void SetPushList(std::vector<PropertyMap> events);

 private:
  /// The download engine fills `pushList` from its workers.
  struct Queues {
    std::mutex queueLock;
    std::deque<PropertyMap> pushList;
    std::mutex poolLock;
    std::vector<PropertyMap> pool;
  };
  static Queues& State();

  static std::optional<PropertyMap> TakeQueued();
  static PropertyMap SpawnMap();
  static void RecycleMap(PropertyMap map);
};

}  // namespace ostrel::app
