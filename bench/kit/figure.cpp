/*
 * Times work with Google Benchmark, counts heap requests by standing in for malloc, calloc and
 * realloc, and prints each figure beside its bar. Measure and Compare keep the fastest of several
 * MeasureOnce runs, and Compare and Report both print through Print.
 */
#include "kit/figure.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Per thread, so requests of other threads do not count. Under the sanitizers nothing raises it.
thread_local size_t allocations = 0;
}

// The sanitizers bring an allocator of their own.
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
extern "C" {
// The C library's own entry points: calling malloc from the malloc below would recurse without
// end. They also let free stay as it is.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);

void* malloc(size_t size) noexcept { return ++allocations, __libc_malloc(size); }
void* calloc(size_t count, size_t size) noexcept {
  return ++allocations, __libc_calloc(count, size);
}
void* realloc(void* memory, size_t size) noexcept {
  return ++allocations, __libc_realloc(memory, size);
}
}
#endif

namespace ostrel::bench {
namespace {

constexpr int kRounds = 5;
constexpr double kRoundSeconds = 0.05;

class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override { last = runs.back(); }

  Run last;
};

double MeasureOnce(const std::function<void()>& work, Clock clock) {
  auto* timed = benchmark::RegisterBenchmark("work", [&work](benchmark::State& state) {
    for (auto _ : state) work();
  });
  timed->MinTime(kRoundSeconds);
  if (clock == Clock::Wall) timed->UseRealTime();

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector, "all");
  // The registry is global and the benchmark holds a reference to `work`, so it is cleared before
  // the caller's function can go away and before the next run of "all".
  benchmark::ClearRegisteredBenchmarks();
  const auto& run = collector.last;
  return (clock == Clock::Wall ? run.real_accumulated_time : run.cpu_accumulated_time) /
         static_cast<double>(run.iterations);
}

std::string DurationText(double seconds) {
  if (seconds < 1e-6) return fmt::format("{:.3g} ns", seconds * 1e9);
  if (seconds < 1e-3) return fmt::format("{:.3g} us", seconds * 1e6);
  return fmt::format("{:.4g} ms", seconds * 1e3);
}

void Print(std::string_view figure, double value, double bar, std::string_view detail) {
  // A value equal to the bar passes; NaN, as from 0 / 0, compares false and is marked MISS.
  fmt::print("{} {:>8.3g}  (bar {:g})  {}{}\n", value <= bar ? "ok  " : "MISS", value, bar, figure,
             detail);
  std::fflush(stdout);
}

}  // namespace

double Measure(const std::function<void()>& work, Clock clock) {
  double best = INFINITY;
  for (int round = 0; round < kRounds; ++round) best = std::min(best, MeasureOnce(work, clock));
  return best;
}

void Compare(std::string_view figure, double bar, const std::function<void()>& subject,
             const std::function<void()>& baseline, Clock clock) {
  double subjectTime = INFINITY;
  double baselineTime = INFINITY;
  for (int round = 0; round < kRounds; ++round) {
    // Taking turns lets a slow spell of the machine fall on both sides.
    baselineTime = std::min(baselineTime, MeasureOnce(baseline, clock));
    subjectTime = std::min(subjectTime, MeasureOnce(subject, clock));
  }
  Print(figure, subjectTime / baselineTime, bar,
        fmt::format(" [{} against {}]", DurationText(subjectTime), DurationText(baselineTime)));
}

void Report(std::string_view figure, double value, double bar) { Print(figure, value, bar, ""); }

size_t CountAllocations(const std::function<void()>& work) {
  // The counter is never reset, only subtracted, so counts may be nested.
  const size_t before = allocations;
  work();
  return allocations - before;
}

}  // namespace ostrel::bench
