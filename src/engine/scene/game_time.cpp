/*
 * Keeps the frame clocks and offers them to scripts as Time. Advance moves them once a frame,
 * while the fixed clock is moved by the fixed steps; inside such a step Now and DeltaTime answer
 * with the fixed values. Real time comes either from the machine's clock or from the sum of the
 * frames, as UseFrameClock chooses.
 */
#include "engine/scene/game_time.h"

#include <algorithm>

#include "base/clock.h"
#include "engine/scene/life_cycle.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr double kLongestFrame = 1.0 / 3;

// Both are atomic because real time may be asked for from any thread while a frame advances.
std::atomic<bool> onFrameClock = false;
std::atomic<double> frameClock = 0;

}  // namespace

FrameClocks& FrameClocks::Get() {
  static FrameClocks clocks;
  return clocks;
}

double FrameClocks::Realtime() {
  static const double origin = MonotonicSeconds();
  return onFrameClock ? frameClock.load() : MonotonicSeconds() - origin;
}

void FrameClocks::UseFrameClock(bool use) {
  // Called only to set the static origin, so that real time counts from here at the latest, even
  // if the machine's clock is used only later.
  Realtime();
  onFrameClock = use;
}

// A frame of 0.5 seconds at scale 2 adds 0.5 to the unscaled time but only 0.667 to the scaled
// time, since it is cut to a third first. On the frame clock it adds a full 1.0.
void FrameClocks::Advance(double seconds) {
  // The limit hides a hitch of the machine; a length that was asked for is no hitch.
  const double scaledSeconds = (onFrameClock ? seconds : std::min(seconds, kLongestFrame)) * scale;
  ++frame;
  unscaledDelta = static_cast<float>(seconds);
  delta = static_cast<float>(scaledSeconds);
  frameClock = unscaled += seconds;
  scaled += scaledSeconds;
}

float Time::Now() {
  const FrameClocks& clocks = FrameClocks::Get();
  return static_cast<float>(clocks.inFixedStep ? clocks.fixed : clocks.scaled);
}

float Time::DeltaTime() {
  const FrameClocks& clocks = FrameClocks::Get();
  return clocks.inFixedStep ? clocks.fixedDelta : clocks.delta;
}

float Time::FixedUnscaledTime() {
  const FrameClocks& clocks = FrameClocks::Get();
  const double behind = clocks.scale > 0 ? (clocks.scaled - clocks.fixed) / clocks.scale : 0;
  return static_cast<float>(clocks.unscaled - behind);
}

float Time::UnscaledTime() { return static_cast<float>(FrameClocks::Get().unscaled); }
float Time::UnscaledDeltaTime() { return FrameClocks::Get().unscaledDelta; }
float Time::FixedTime() { return static_cast<float>(FrameClocks::Get().fixed); }
int Time::FrameCount() { return FrameClocks::Get().frame; }
float Time::GetTimeScale() { return FrameClocks::Get().scale; }
float Time::GetFixedDeltaTime() { return FrameClocks::Get().fixedDelta; }

float Time::RealtimeSinceStartup() {
  return static_cast<float>(std::max(FrameClocks::Realtime(), 1e-9));
}

void Time::SetTimeScale(float scale) {
  // Put as a negation so that NaN, which fails every comparison, is refused too.
  if (!(scale >= 0) || std::isinf(scale)) Throw(ErrorKind::Argument, "no such time scale");
  FrameClocks::Get().scale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
  if (!(seconds > 0)) Throw(ErrorKind::Argument, "the fixed step must be longer than 0");
  FrameClocks::Get().fixedDelta = seconds;
}

void Time::Describe(TypeBuilder<Time>& type) {
  type.StaticProperty("time", &Now)
      .StaticProperty("unscaledTime", &UnscaledTime)
      .StaticProperty("deltaTime", &DeltaTime)
      .StaticProperty("unscaledDeltaTime", &UnscaledDeltaTime)
      .StaticProperty("fixedTime", &FixedTime)
      .StaticProperty("fixedUnscaledTime", &FixedUnscaledTime)
      .StaticProperty("realtimeSinceStartup", &RealtimeSinceStartup)
      .StaticProperty("frameCount", &FrameCount)
      .StaticProperty("timeScale", &GetTimeScale, &SetTimeScale)
      .StaticProperty("fixedDeltaTime", &GetFixedDeltaTime, &SetFixedDeltaTime);
}

}  // namespace ostrel::engine
