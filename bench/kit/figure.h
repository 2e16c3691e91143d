#pragma once

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string_view>

// A bench is a GoogleTest program, so that it has the test kit's fixtures. It prints figures, each
// with its bar. A figure over its bar is marked and fails nothing, since machines differ.
namespace ostrel::bench {

using benchmark::DoNotOptimize;

enum class Clock {
  Cpu,   ///< of this thread
  Wall,  ///< for work that waits on other threads or processes
};

/// The seconds that one call takes: the best of a few timed runs.
double Measure(const std::function<void()>& work, Clock clock = Clock::Cpu);

/// Prints the time of `subject` over the time of `baseline`, measured in turns.
void Compare(std::string_view figure, double bar, const std::function<void()>& subject,
             const std::function<void()>& baseline, Clock clock = Clock::Cpu);

/// Prints a figure that the bench has worked out itself; it should be at most `bar`.
void Report(std::string_view figure, double value, double bar);

/// How often this thread asks for heap memory during the work, Lua's requests included.
size_t CountAllocations(const std::function<void()>& work);

}  // namespace ostrel::bench
