#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ostrel::base {

/// The wall clock.
int64_t UnixMilliseconds();
int64_t UnixSeconds();

/// A clock that never steps back, from an arbitrary origin.
double MonotonicSeconds();

/// MonotonicSeconds without the time in which the process was stopped (from SIGSTOP, as a phone
/// stops an app in the background, to SIGCONT), so that a time limit counts only time in which the
/// process ran, wherever the stop fell. Since a stop is only noticed at its end, it is counted from
/// the last reading of this clock, on any thread, before it: time in which the process ran and no
/// one read the clock counts as stopped too, in favour of whoever waits; a reading more than 1.1 s
/// after the last one waits up to 50 ms for the end of a stop to be counted, so it is for workers.
/// A stop shorter than that may count as running time. The first reading installs a handler of
/// SIGCONT (with SA_RESTART), which then calls the one that was there before.
double RunningSeconds();

/// A date and a time of day as a clock on the wall shows them, without a zone.
class DateTime {
 public:
  /// 1970-01-01 00:00.
  DateTime() = default;
  /// A date that does not exist is an Argument error.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0);

  static DateTime Now();
  /// Instants outside the years 1 to 9999 are an Argument error.
  static DateTime UtcAt(int64_t unixMilliseconds);
  /// With the zone offset that holds at that instant.
  static DateTime LocalAt(int64_t unixMilliseconds);

  /// The instant at which a UTC clock, or the local one, shows this reading.
  int64_t UnixMillisecondsAsUtc() const { return milliseconds_; }
  int64_t UnixMillisecondsAsLocal() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  /// Sunday is 0.
  int DayOfWeek() const;

  DateTime AddMilliseconds(int64_t milliseconds) const;

  /// Replaces yyyy, yy, MM, M, dd, d, HH, H, hh, mm, m, ss, s and fff; the rest is copied.
  std::string Format(std::string_view pattern) const;

  auto operator<=>(const DateTime&) const = default;

 private:
  int64_t milliseconds_ = 0;
};

}  // namespace ostrel::base
