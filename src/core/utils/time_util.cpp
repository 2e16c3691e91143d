/*
 * Keeps server time as an offset from the device's clock, and turns Unix times into UTC+8 dates.
 */
#include "core/utils/time_util.h"

namespace ostrel::core {
namespace {

// The Unix epoch as a UTC+8 clock shows it, at 08:00, so adding Unix milliseconds gives that
// zone's wall time.
DateTime INITTIME_1970() { return DateTime(1970, 1, 1, 8); }

}  // namespace

int64_t TimeUtil::LocalTimeMsec() { return UnixMilliseconds(); }

int64_t TimeUtil::LocalTimeMsec(const DateTime& localTime) {
  return localTime.UnixMillisecondsAsLocal();
}

void TimeUtil::SetServerTime(int64_t unixMilliseconds) {
  // Unsigned, so a server behind the device wraps round and GetMsecTime's addition wraps it back.
  TIME_OFFESET = static_cast<uint64_t>(unixMilliseconds) - LocalTimeMsec();
}

int64_t TimeUtil::GetMsecTime() { return static_cast<int64_t>(TIME_OFFESET + LocalTimeMsec()); }

int32_t TimeUtil::GetSecTime() { return static_cast<int32_t>(GetMsecTime() / 1000); }

DateTime TimeUtil::GetDateTimeBySec(int32_t unixSeconds) {
  return INITTIME_1970().AddMilliseconds(int64_t{unixSeconds ? unixSeconds : GetSecTime()} * 1000);
}

DateTime TimeUtil::GetDateTimeByMsec(int64_t unixMilliseconds) {
  return INITTIME_1970().AddMilliseconds(unixMilliseconds ? unixMilliseconds : GetMsecTime());
}

}  // namespace ostrel::core
