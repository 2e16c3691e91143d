#pragma once

#include <string>

#include "core/names.h"
#include "engine/animation/animator.h"

namespace ostrel::core {

/// Plays animator states, and calls back at a fraction of a state's length. Lua has these as
/// methods of the animator too.
class AnimatorUtils {
  OSTREL_STATIC_CLASS(AnimatorUtils, "OstrelKit")

 public:
  using Action = Callback<void()>;

  static float GetStateTime(Animator& animator, int layerIndex);
  static bool IsPlayingState(Animator& animator, const std::string& name);
  /// Returns the state's length.
  static float PlayImmediate(Animator& animator, const std::string& name);
  static void PlayNormalized(Animator& animator, const std::string& name, float normalize);

  /// These return the name of the timer, also when that name was in use and the timer refused.
  static std::string PlayWithTimerEvent(Animator& animator, const std::string& name,
                                        float normalizedTime, bool bTimeScale, Action callback);
  static std::string AddTimerEvent(Animator& animator, float normalizedTime, bool bTimeScale,
                                   Action callback);
  /// The switch is not evaluated yet, so the event is timed from the state before it.
  static void PlayWithEvent(Animator& animator, const std::string& name, float normalizedTime,
                            bool bTimeScale, Action callback);

  static void DescribeExtensions(TypeBuilder<Animator>& type);
};

}  // namespace ostrel::core
