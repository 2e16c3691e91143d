#pragma once

#include <string>

#include "sdk_infra/panels/single_ui.h"

namespace ostrel::engine {
class AudioSource;
}

namespace ostrel::sdk_infra {

/// Plays one WAV file for the desktop tools.
class TovinAudioPlayer final : public TovinSingleUI<TovinAudioPlayer> {
  OSTREL_CLASS(TovinAudioPlayer, TovinSingleUI<TovinAudioPlayer>, "TovinSpace")

 public:
  /// `url` may name a local file. A clip once loaded is replayed, whatever a later call names.
  void StartAudio(const std::string& url, Callback<void()> onPlay);
  /// Does nothing unless it is playing.
  void StopAudio(Callback<void()> onStop);

 protected:
  void Awake() override;

 private:
  Frameloop LoadAudio(std::string url, Callback<void()> onPlay);

  Weak<AudioSource> audioSource;
  bool _IsStop = false;
  bool _IsLoaded = false;
};

}  // namespace ostrel::sdk_infra
