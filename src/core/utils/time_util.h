#pragma once

#include <atomic>
#include <cstdint>

#include "base/clock.h"
#include "core/names.h"

namespace ostrel::core {

/// The game server's clock, and its calendar, which is that of UTC+8 wherever the device is.
class TimeUtil {
 public:
  /// The device's Unix time.
  static int64_t LocalTimeMsec();
  static int64_t LocalTimeMsec(const DateTime& localTime);

  static void SetServerTime(int64_t unixMilliseconds);
  static int64_t GetMsecTime();
  static int32_t GetSecTime();

  // 0 means now.
  static DateTime GetDateTimeBySec(int32_t unixSeconds = 0);
  static DateTime GetDateTimeByMsec(int64_t unixMilliseconds = 0);

 private:
  /// The server's clock less the device's, as a wrapping number of milliseconds.
  static inline std::atomic<uint64_t> TIME_OFFESET{0};
};

}  // namespace ostrel::core
