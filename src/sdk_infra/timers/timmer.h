#pragma once

#include <mutex>
#include <vector>

#include "sdk_infra/panels/single_ui.h"

namespace ostrel::sdk_infra {

/// Timers of whole seconds, stepped with the fixed step. Adding and removing work from any thread
/// and from a callback, and count from the next step.
class TovinTimmer final : public TovinSingleUI<TovinTimmer> {
  OSTREL_CLASS(TovinTimmer, TovinSingleUI<TovinTimmer>, "TovinSpace")

 public:
  using TimerCallback = Callback<void()>;

  /// Made by New. A repeating one first fires after `delay` plus `interval`, and for ever when
  /// `times` is negative. No callback, or `times` of 0, is an Argument error.
  class TimmerEntity final : public Object {
   public:
    TimmerEntity(TimerCallback callback, bool isLoop, int times, int delay, int interval,
                 bool isReal);

   private:
    friend class TovinTimmer;
    float Clock() const;
    /// Fires when it is due, and says whether that was its last time.
    bool Step();

    TimerCallback callback;
    bool isLoop;
    bool isReal;
    int times;
    int interval;
    float nextTime;
  };

  /// Starts over without any timer.
  void StartTimmer();
  void AddTimmer(const Ref<TimmerEntity>& entity);
  void RemoveTimmer(const Ref<TimmerEntity>& entity);

 protected:
  void FixedUpdate() override;

 private:
  using Entities = std::vector<Ref<TimmerEntity>>;
  void Drop(Entities& leaving);

  Entities timmers, deleteTimmers, removedTimmers;
  std::recursive_mutex obj;
};

}  // namespace ostrel::sdk_infra
