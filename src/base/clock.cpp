/*
 * Supplies the wall clock, a monotonic clock with and without stops, and calendar arithmetic.
 * RunningSeconds subtracts the stops that a SIGCONT handler has added up, and the readers and the
 * handler share lastReading and stoppedFor for this. A DateTime holds one number, the milliseconds
 * since 1970 as if its reading were UTC, and works out each field from it on demand. UtcAt keeps
 * that number within the years 1 to 9999 for LocalAt and AddMilliseconds, while the constructor
 * checks its fields itself.
 */
#include "base/clock.h"

#include <fmt/core.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace ostrel::base {
namespace {

namespace chrono = std::chrono;

constexpr int64_t kFirstInstant = -62'135'596'800'000;
constexpr int64_t kLastInstant = 253'402'300'799'999;

[[noreturn]] void ThrowOutOfRange() {
  Throw(ErrorKind::Argument, "the time is outside the years 1 to 9999");
}

chrono::sys_days DayOf(int64_t milliseconds) {
  // Rounds down, also before 1970: -1 belongs to 1969-12-31, where a plain division would give
  // 1970-01-01.
  return chrono::sys_days(chrono::floor<chrono::days>(chrono::milliseconds(milliseconds)));
}

chrono::year_month_day DateOf(int64_t milliseconds) { return DayOf(milliseconds); }

int MillisecondOfDay(int64_t milliseconds) {
  // Counting from the first instant, which is a midnight, keeps the remainder from being negative:
  // -1 gives 86399999, the last millisecond of a day.
  return static_cast<int>((milliseconds - kFirstInstant) % 86'400'000);
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The running clock. The handler of SIGCONT shares these with the readers, so they are lock-free
// atomics, and nanoseconds of CLOCK_MONOTONIC, which a handler may read.
std::atomic<int64_t> lastReading{0};
std::atomic<int64_t> stoppedFor{0};
struct sigaction previousOnContinue = {};

int64_t MonotonicNanoseconds() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

/// Gives what it replaced, or `value` when that was later already.
int64_t RaiseTo(std::atomic<int64_t>& target, int64_t value) {
  // A failed exchange loads the current value into seen, so the loop ends once the target is as
  // late as value. With a target of 100, the value 250 is stored and 100 returned; a target of 300
  // stays and 250 is returned, so a caller that subtracts the result from value never gets less
  // than 0.
  int64_t seen = target.load();
  while (seen < value && !target.compare_exchange_weak(seen, value)) {
  }
  return std::min(seen, value);
}

void OnContinue(int signal, siginfo_t* info, void* context) {
  // The handler can interrupt code that is about to look at errno after a failed call, so it must
  // leave errno as it found it.
  const int savedErrno = errno;
  const int64_t now = MonotonicNanoseconds();
  // With a last reading at 5 s and a continuation at 65 s, this adds 60 s. The last reading is
  // then 65 s, so the same stretch is not counted again by a later signal.
  stoppedFor += now - RaiseTo(lastReading, now);
  errno = savedErrno;
  const struct sigaction& previous = previousOnContinue;
  // The flag tells which of the two handler forms was installed before. SIG_DFL and SIG_IGN are
  // markers, not functions, and must not be called.
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
}

bool HandleContinue() {
  struct sigaction action = {};
  action.sa_sigaction = &OnContinue;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGCONT, &action, &previousOnContinue) == 0;
}

}  // namespace

int64_t UnixMilliseconds() {
  return chrono::floor<chrono::milliseconds>(chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t UnixSeconds() { return UnixMilliseconds() / 1000; }

double MonotonicSeconds() {
  return chrono::duration<double>(chrono::steady_clock::now().time_since_epoch()).count();
}

double RunningSeconds() {
  // A static, so that the handler is installed once. A second installation would save OnContinue
  // as its own predecessor, and it would call itself without end.
  [[maybe_unused]] static const bool handled = HandleContinue();
  // At SIGCONT every thread wakes, and the handler may run on another one a moment later: a
  // reading after a long gap leaves the last reading as it is until the handler has had that
  // moment, since the handler counts the stop from it.
  constexpr int64_t kLongGap = 1'100'000'000;
  constexpr int kMomentSteps = 10;
  if (MonotonicNanoseconds() - lastReading.load() > kLongGap) {
    const int64_t before = stoppedFor.load();
    const timespec step = {0, 5'000'000};
    // Ten steps of 5 ms make up the moment, and the wait ends early when a stop is counted. Since
    // lastReading starts at 0, the first reading may wait here too.
    for (int waited = 0; waited < kMomentSteps && stoppedFor.load() == before; ++waited) {
      nanosleep(&step, nullptr);
    }
  }
  // A stop that ends while the reading is taken would pair a time before it with its own length,
  // which would set the clock back: the reading is taken again.
  int64_t now = 0;
  int64_t stopped = 0;
  do {
    stopped = stoppedFor.load();
    now = MonotonicNanoseconds();
    RaiseTo(lastReading, now);
  } while (stoppedFor.load() != stopped);
  return static_cast<double>(now - stopped) / 1e9;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   int millisecond) {
  const chrono::year_month_day date = chrono::year(year) / month / day;
  // The numbers are checked as int, because the chrono types are narrower and a month of 257 might
  // turn into January there. What remains for ok() are days that the month lacks, such as 30
  // February.
  if (!InRange(year, 1, 9999) || !InRange(month, 1, 12) || !InRange(day, 1, 31) || !date.ok() ||
      !InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59) ||
      !InRange(millisecond, 0, 999)) {
    Throw(ErrorKind::Argument, fmt::format("there is no time {}-{}-{} {}:{}:{}.{}", year, month,
                                           day, hour, minute, second, millisecond));
  }
  const int64_t days = chrono::sys_days(date).time_since_epoch().count();
  milliseconds_ = (((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
}

DateTime DateTime::Now() { return LocalAt(UnixMilliseconds()); }

DateTime DateTime::UtcAt(int64_t unixMilliseconds) {
  if (unixMilliseconds < kFirstInstant || unixMilliseconds > kLastInstant) ThrowOutOfRange();
  DateTime time;
  time.milliseconds_ = unixMilliseconds;
  return time;
}

DateTime DateTime::LocalAt(int64_t unixMilliseconds) {
  const DateTime utc = UtcAt(unixMilliseconds);
  // Millisecond() counts upwards even before 1970, so the division is exact: -1 gives (-1 - 999) /
  // 1000 = -1, where -1 / 1000 would give 0.
  const std::time_t seconds = (unixMilliseconds - utc.Millisecond()) / 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // The offset can carry an instant near either end of the range out of it, which is an Argument
  // error as well.
  return utc.AddMilliseconds(local.tm_gmtoff * 1000);
}

int64_t DateTime::UnixMillisecondsAsLocal() const {
  std::tm local{};
  local.tm_year = Year() - 1900;
  local.tm_mon = Month() - 1;
  local.tm_mday = Day();
  local.tm_hour = Hour();
  local.tm_min = Minute();
  local.tm_sec = Second();
  // Leaves it to mktime to find out whether summer time holds at this reading.
  local.tm_isdst = -1;
  return std::mktime(&local) * 1000 + Millisecond();
}

int DateTime::Year() const { return static_cast<int>(DateOf(milliseconds_).year()); }
int DateTime::Month() const { return static_cast<int>(unsigned{DateOf(milliseconds_).month()}); }
int DateTime::Day() const { return static_cast<int>(unsigned{DateOf(milliseconds_).day()}); }
int DateTime::Hour() const { return MillisecondOfDay(milliseconds_) / 3'600'000; }
int DateTime::Minute() const { return MillisecondOfDay(milliseconds_) / 60'000 % 60; }
int DateTime::Second() const { return MillisecondOfDay(milliseconds_) / 1000 % 60; }
int DateTime::Millisecond() const { return MillisecondOfDay(milliseconds_) % 1000; }

int DateTime::DayOfWeek() const {
  return static_cast<int>(chrono::weekday(DayOf(milliseconds_)).c_encoding());
}

DateTime DateTime::AddMilliseconds(int64_t milliseconds) const {
  int64_t sum = 0;
  // The sum is checked for overflow first, as UtcAt could not tell a wrapped sum from a real one.
  if (__builtin_add_overflow(milliseconds_, milliseconds, &sum)) ThrowOutOfRange();
  return UtcAt(sum);
}

std::string DateTime::Format(std::string_view pattern) const {
  struct Field {
    std::string_view token;
    int value;
  };
  // The first match wins, so a longer token must stand before its own beginning: with M before MM,
  // July would come out as 77 instead of 07. For hh, hour 0 gives 12 and hour 13 gives 1. Letters
  // in the pattern that form a token are replaced wherever they stand; a single h is none and is
  // copied.
  const Field fields[] = {{"yyyy", Year()}, {"yy", Year() % 100},  {"MM", Month()},
                          {"M", Month()},   {"dd", Day()},         {"d", Day()},
                          {"HH", Hour()},   {"H", Hour()},         {"hh", (Hour() + 11) % 12 + 1},
                          {"mm", Minute()}, {"m", Minute()},       {"ss", Second()},
                          {"s", Second()},  {"fff", Millisecond()}};
  std::string text;
  while (!pattern.empty()) {
    const Field* field =
        std::ranges::find_if(fields, [&](const Field& f) { return pattern.starts_with(f.token); });
    if (field == std::end(fields)) {
      text += pattern[0];
      pattern.remove_prefix(1);
    } else {
      // The token's length is the least width, filled with zeros: 5 becomes 005 for fff, while 25
      // stays 25 for d.
      text += fmt::format("{:0{}}", field->value, field->token.size());
      pattern.remove_prefix(field->token.size());
    }
  }
  return text;
}

}  // namespace ostrel::base
