#pragma once

#include <optional>

#include "engine/audio/audio_source.h"

namespace ostrel::engine {

/// One playing of one clip, which the mixer owns. Internal to this folder.
class Voice final : public Object {
 public:
  /// It starts paused. One with a scale is a one-shot, which never loops.
  Voice(AudioSource& source, AudioClip& clip, std::optional<float> oneShotScale);
  ~Voice() override;

  void Resume();
  void Pause();
  /// For good.
  void Stop();
  bool HasEnded() const;
  int Priority() const { return source_->priority; }

  /// Takes over the settings and the place of its source, `seconds` after it last did.
  void Follow(float seconds);

 private:
  void Place(float blend, float seconds);

  Weak<AudioSource> source_;
  /// The clip's samples, which last even if the clip is destroyed meanwhile.
  Ref<Object> buffer_;
  std::optional<float> oneShotScale_;
  Vector3 lastPosition_;
  unsigned name_ = 0;
  bool isStopped_ = false;
};

}  // namespace ostrel::engine
