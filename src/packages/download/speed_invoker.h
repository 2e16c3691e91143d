#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ostrel::packages {

/// A bytes-per-second meter: any thread adds byte counts, and a step on the main thread once a
/// frame publishes the rate. The rate changes once a second, and within a second whenever the
/// running count passes what was published since the last idle second, so that it rises at once
/// when downloads begin.
class SpeedInvoker {
 public:
  using OnSpeedChanged = std::function<void(int bytesPerSecond)>;

  /// From any thread.
  void AddLength(int64_t length);

  /// Steps by the engine's scaled frame time. `debug` has no effect.
  void Tick(const OnSpeedChanged& onSpeedChanged, bool debug = false);
  /// The same with a given time step.
  void Tick(float deltaTime, const OnSpeedChanged& onSpeedChanged);

  void Reset();

  int GetSpeed() const { return speed_.load(std::memory_order_relaxed); }
  void SetSpeed(int value) { speed_.store(value, std::memory_order_relaxed); }

 private:
  void Publish(int64_t value, const OnSpeedChanged& onSpeedChanged);

  float timeCache = 0;
  std::atomic<int64_t> currentSecondSpeed{0};
  std::atomic<int64_t> lastSecondSpeed{0};
  int64_t lastSecondInvokeSpeed = 0;
  int64_t lastTickInvokeSpeed = 0;
  std::atomic<int> speed_{0};
};

}  // namespace ostrel::packages
