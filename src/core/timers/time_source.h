#pragma once

#include <cstdint>

#include "base/text.h"
#include "core/names.h"
#include "reflect/object.h"

namespace ostrel::core {

/// Tells the timers how many seconds each step lasts.
class IGetTime {
  OSTREL_INTERFACE(IGetTime, "Ostrel.Timer")

 public:
  /// At the start of every step.
  virtual void SetTime() = 0;
  virtual float GetUnscaledTime() = 0;
  virtual float GetTime() = 0;
};

/// The first of SetTime, GetUnscaledTime and GetTime that a script's table lacks; none for a
/// source of the host.
OptionalText MissingOperation(IGetTime& source);

/// A step is a frame.
class StagehostGetTime : public Object, public IGetTime {
  OSTREL_CLASS(StagehostGetTime, Object, "Ostrel.Timer")

 public:
  void SetTime() override {}
  float GetUnscaledTime() override;
  float GetTime() override;
};

/// A step is what the wall clock has run since the last. Lua does not see it, since the timers then
/// run on a thread of their own.
class SystemGetTime : public Object, public IGetTime {
 public:
  SystemGetTime();

  void SetTime() override;
  float GetUnscaledTime() override { return mTime; }
  float GetTime() override { return mTime; }

 private:
  int64_t mStartTime;
  float mTime = 0;
};

}  // namespace ostrel::core
