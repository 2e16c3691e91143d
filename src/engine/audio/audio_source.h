#pragma once

#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class Voice;

/// How a sound fades beyond its minimum distance: as one over the distance, or evenly to silence at
/// its maximum distance.
enum class AudioRolloffMode { Logarithmic, Linear };
OSTREL_ENUM(AudioRolloffMode, "Stagehost", Logarithmic, Linear)

/// Plays a clip, and any number of one-shots over it. A changed field is heard from the end of the
/// frame. Disabling it stops everything, and a disabled one plays nothing.
class AudioSource final : public Behaviour {
  OSTREL_CLASS(AudioSource, Behaviour, "Stagehost")

 public:
  bool loop = false;
  /// From 0 to 1.
  float volume = 1;
  bool mute = false;
  bool playOnAwake = true;
  /// When the voices run out, the sound with the highest number gives way.
  int priority = 128;
  /// 0 is heard the same everywhere, and 1 from its node's place; only then do the rest matter.
  float spatialBlend = 0;
  float dopplerLevel = 1;
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  /// The angle that it seems to fill, in degrees.
  float spread = 0;

  const Ref<AudioClip>& GetClip() const { return clip_; }
  /// Another clip stops the one that plays.
  void SetClip(const Ref<AudioClip>& clip);

  /// From the start of the clip. It ends a pause.
  void Play();
  /// On a paused source it waits for the end of the pause.
  void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1);

  // These act on the one-shots too.
  void Stop();
  void Pause();
  void UnPause();

  /// False while it is paused.
  bool IsPlaying() const { return !isPaused_ && !HasStopped(); }
  /// Whether nothing is left to play; a paused sound has not stopped.
  bool HasStopped() const;

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }

 private:
  Weak<Voice> StartVoice(const Ref<AudioClip>& clip, std::optional<float> oneShotScale);

  Ref<AudioClip> clip_;
  Weak<Voice> clipVoice_;
  std::vector<Weak<Voice>> voices_;
  bool isPaused_ = false;
};

/// The ears. The one that was enabled last counts; without one they are at the origin.
class AudioListener final : public Behaviour {
  OSTREL_CLASS(AudioListener, Behaviour, "Stagehost")

 public:
  static Weak<AudioListener> GetCurrent();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ostrel::engine
