#pragma once

#include <cstdint>

#include "base/clock.h"
#include "lua/handles.h"

namespace ostrel::host {

class LuaTimeInfo {
  OSTREL_STATIC_CLASS(LuaTimeInfo, "OstrelLua")

 public:
  static constexpr float rate = 1000;

  /// Fills in the frame's clocks and the wall clock: in milliseconds, but "realtime" in seconds.
  static void GetTimeInfo(LuaTable& table);

  /// Milliseconds since the epoch, as the difference of two readings of the local clock. Summer
  /// time therefore counts, and it is not Unix time.
  static int64_t LocalTimeSince1970(const DateTime& now = DateTime::Now());
};

}  // namespace ostrel::host
