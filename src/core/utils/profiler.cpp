/*
 * Times named spans on the monotonic clock and writes them to the debug log. TimeStart puts a
 * running stopwatch into one shared map under the span's name, TimeShow logs from it, and TimeStop
 * logs a last line and removes it, so the name can be started again.
 */
#include "core/utils/profiler.h"

#include "base/clock.h"
#include "base/number.h"
#include "base/ordered_map.h"
#include "base/text.h"
#include "core/log/log.h"

namespace ostrel::core {
namespace {

constexpr std::string_view LOG_CONTENT_REPEATED = "[{0}] 重复添加.";
constexpr std::string_view LOG_CONTENT_START = "[{0}] 计时开始.";
constexpr std::string_view LOG_CONTENT_SHOWLOG = "[{0}]{1} 耗时: {2} / {3}(ms).";

// Allocated once and never freed, so spans can still be timed while other statics are being
// destroyed.
OrderedMap<std::string, OstrelStopwatch>& STOPWATCHS() {
  static auto& stopwatches = *new OrderedMap<std::string, OstrelStopwatch>;
  return stopwatches;
}

}  // namespace

OstrelStopwatch OstrelStopwatch::StartNew() {
  OstrelStopwatch stopwatch;
  stopwatch.Start();
  return stopwatch;
}

void OstrelStopwatch::Start() {
  if (!runningSince_) runningSince_ = MonotonicSeconds();
}

void OstrelStopwatch::Stop() {
  // The total has to be taken before the reset, because Ticks counts the current run only while
  // runningSince_ is set.
  ticksBefore_ = Ticks();
  runningSince_.reset();
}

int64_t OstrelStopwatch::GetElapsedMilliseconds() {
  return LastElapsedMilliseconds = Ticks() / kTicksPerMillisecond;
}

int64_t OstrelStopwatch::GetElapsedTicks() { return LastElapsedTicks = Ticks(); }

int64_t OstrelStopwatch::Ticks() const {
  const double seconds = runningSince_ ? MonotonicSeconds() - *runningSince_ : 0;
  return ticksBefore_ + Truncate<int64_t>(seconds * 1000 * kTicksPerMillisecond);
}

void OstrelProfiler::TimeStart(std::string_view spanName, bool notLog) {
  if (!DEBUG_LOG) return;
  // A repeated start leaves the running stopwatch as it is, so its time still counts from the
  // first start.
  if (STOPWATCHS().Contains(spanName))
    return Log::Debug(fmt::format(LOG_CONTENT_REPEATED, spanName));
  if (!notLog) Log::Debug(fmt::format(LOG_CONTENT_START, spanName));
  STOPWATCHS().Set(spanName, OstrelStopwatch::StartNew());
}

void OstrelProfiler::TimeShow(std::string_view spanName, std::string_view info) {
  OstrelStopwatch* stopwatch = DEBUG_LOG ? STOPWATCHS().Find(spanName) : nullptr;
  if (!stopwatch) return;
  // Read before GetElapsedMilliseconds, which overwrites it. Lines logged at 120 ms and 200 ms
  // show 120 / 120, then 80 / 200.
  const auto last = static_cast<double>(stopwatch->LastElapsedMilliseconds);
  const auto now = static_cast<double>(stopwatch->GetElapsedMilliseconds());
  Log::Debug(fmt::format(LOG_CONTENT_SHOWLOG, spanName, info, FixedText(now - last, 3),
                         FixedText(now, 3)));
}

void OstrelProfiler::TimeStop(std::string_view spanName, std::string_view info) {
  if (!DEBUG_LOG) return;
  TimeShow(spanName, std::string(info) + " 计时结束");
  STOPWATCHS().Remove(spanName);
}

}  // namespace ostrel::core
