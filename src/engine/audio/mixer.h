#pragma once

#include <optional>
#include <span>

#include "engine/scene/stage_object.h"

namespace ostrel::engine {

class AudioClip;
class AudioSource;
class Voice;

/// The sound device, opened when the first sound plays. A headless run, or a machine that has no
/// device, mixes on the unscaled frame clock instead, so that sounds still take their time.
class Mixer {
 public:
  /// Samples a second, when it mixes on the frame clock.
  static constexpr int kFrequency = 48'000;
  static constexpr size_t kMaxVoices = 128;

  /// What it mixed on the frame clock in the last frame: left and right in turns.
  static std::span<const float> LastFrame();
  static bool IsOpen();

  /// For AudioSource. Empty when every voice is taken by a more important sound.
  static Weak<Voice> AddVoice(AudioSource& source, AudioClip& clip,
                              std::optional<float> oneShotScale);
};

}  // namespace ostrel::engine
