#pragma once

#include <string>
#include <string_view>

#include "core/timers/ostrel_timer.h"
#include "core/timers/time_source.h"

namespace ostrel::core {

/// Repeating and one-shot timers, by name or by an id above 0, in scaled or unscaled time. A timer
/// that is far from firing is looked at only every 1, 10 or 60 seconds.
///
/// Misuse is a warning and a false result. An error in a callback is logged. A timer whose callback
/// has died (a destroyed component's, or a closed interpreter's) is dropped, and its key is free.
/// Everything belongs to the thread that calls Update.
class TimerManager {
  OSTREL_STATIC_CLASS(TimerManager, "Ostrel.Timer")

 public:
  using Handler = OstrelTimer::Handler;
  using Action = Callback<void()>;

  /// With a SystemGetTime, a thread calls Update every millisecond until the next Init or the exit.
  /// A missing source is misuse: the one installed stays.
  static void Init(Ref<IGetTime> getTime);

  static bool AddTimer(std::string_view timerName, float delta, bool bTimeScale, Handler callback);
  static bool AddTimer(int uuid, float delta, bool bTimeScale, Handler callback);

  // The timer is removed before its action runs.
  static bool DelayTimer(std::string_view timerName, float delay, Action call, bool bTimeScale);
  static bool DelayTimer(int uuid, float delay, Action call, bool bTimeScale);
  /// Returns the name that it has made up, or nothing when the timer was refused.
  static OptionalText DelayTimer(float delay, Action call, bool bTimeScale);

  // The countdown starts again from the new period.
  static void SetDelta(std::string_view timerName, float delta);
  static void SetDelta(int uuid, float delta);

  static void RemoveTimer(std::string_view timerName);
  static void RemoveTimer(int uuid);

  // Both draw on one counter.
  static int GetOnlyNumberKey();
  static std::string GetOnlyKey();

  /// One step: unscaled timers before scaled ones.
  static void Update();
  /// Drops every timer. The time source stays, and so does what the slow queues have counted.
  static void Clear();
};

}  // namespace ostrel::core
