#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/names.h"

namespace ostrel::core {

/// A stopwatch on the monotonic clock that remembers what it last reported.
class OstrelStopwatch {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;

  int64_t LastElapsedMilliseconds = 0;
  int64_t LastElapsedTicks = 0;

  static OstrelStopwatch StartNew();

  /// Goes on from where it was stopped.
  void Start();
  void Stop();

  int64_t GetElapsedMilliseconds();
  int64_t GetElapsedTicks();

 private:
  int64_t Ticks() const;

  int64_t ticksBefore_ = 0;
  std::optional<double> runningSince_;
};

/// Writes the times of named spans to the debug log. Main thread only.
struct OstrelProfiler {
  /// Without it, nothing here does anything.
  static inline bool DEBUG_LOG = false;

  static void TimeStart(std::string_view spanName, bool notLog = false);
  /// Logs the milliseconds since the span's last line, and since its start.
  static void TimeShow(std::string_view spanName, std::string_view info = {});
  static void TimeStop(std::string_view spanName, std::string_view info = {});
};

}  // namespace ostrel::core
