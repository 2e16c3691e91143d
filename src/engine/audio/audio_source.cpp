/*
 * Starts, pauses and stops the voices of a source, and tracks which listener counts. The mixer
 * owns the voices, while a source holds weak references that may have gone empty, so they are
 * checked before use. The clip's own voice is in clipVoice_ and also in voices_, next to the
 * one-shots, so whatever walks voices_ acts on both.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/mixer.h"
#include "engine/audio/voice.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// In the order of enabling, so the last one is current.
std::vector<Weak<AudioListener>>& Listeners() {
  static std::vector<Weak<AudioListener>> listeners;
  return listeners;
}

bool IsOver(const Weak<Voice>& voice) { return !voice || voice->HasEnded(); }

}  // namespace

void AudioSource::SetClip(const Ref<AudioClip>& clip) {
  // Setting the same clip again leaves it playing.
  if (clip != clip_ && clipVoice_) clipVoice_->Stop();
  clip_ = clip;
}

void AudioSource::Play() {
  // The old voice stops before the pause ends, so that UnPause wakes only the one-shots. With
  // isPaused_ cleared, StartVoice then starts the new voice at once.
  if (clipVoice_) clipVoice_->Stop();
  UnPause();
  clipVoice_ = StartVoice(clip_, std::nullopt);
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale) {
  StartVoice(clip, volumeScale);
}

// A scale marks a one-shot, and nullopt the clip itself. The result is empty without a clip, on a
// disabled source, or when the mixer has no room.
Weak<Voice> AudioSource::StartVoice(const Ref<AudioClip>& clip, std::optional<float> oneShotScale) {
  if (!clip || !IsActiveAndEnabled()) return nullptr;
  const Weak<Voice> voice = Mixer::AddVoice(*this, *clip, oneShotScale);
  if (!voice) return nullptr;
  // On a paused source the voice stays unstarted, which does not count as ended, until UnPause
  // resumes it.
  if (!isPaused_) voice->Resume();
  // Clears out finished voices here, so that a source that fires many one-shots does not gather
  // them.
  std::erase_if(voices_, &IsOver);
  return voices_.emplace_back(voice);
}

void AudioSource::Stop() {
  for (const Weak<Voice>& voice : voices_) {
    if (voice) voice->Stop();
  }
  voices_.clear();
  isPaused_ = false;
}

void AudioSource::Pause() {
  isPaused_ = true;
  for (const Weak<Voice>& voice : voices_) {
    if (voice) voice->Pause();
  }
}

void AudioSource::UnPause() {
  // A source that is not paused must stop here: alSourcePlay would start its playing voices over
  // from the beginning.
  if (!std::exchange(isPaused_, false)) return;
  for (const Weak<Voice>& voice : voices_) {
    if (voice) voice->Resume();
  }
}

bool AudioSource::HasStopped() const { return std::ranges::all_of(voices_, &IsOver); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
  type.Property("clip", &AudioSource::GetClip, &AudioSource::SetClip).Stored();
  type.Method("PlayOneShot", &AudioSource::PlayOneShot).Defaults(1.0f);
  type.Field("loop", &AudioSource::loop)
      .Field("volume", &AudioSource::volume)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("priority", &AudioSource::priority)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("dopplerLevel", &AudioSource::dopplerLevel)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Field("spread", &AudioSource::spread)
      .Property("isPlaying", &AudioSource::IsPlaying)
      .Property("hasStopped", &AudioSource::HasStopped)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

Weak<AudioListener> AudioListener::GetCurrent() {
  return Listeners().empty() ? nullptr : Listeners().back();
}

void AudioListener::OnEnable() { Listeners().emplace_back(this); }
// With A enabled before B, disabling B makes A current again.
void AudioListener::OnDisable() { std::erase(Listeners(), this); }

void AudioListener::Describe(TypeBuilder<AudioListener>& type) {
  type.StaticProperty("current", &GetCurrent);
}

}  // namespace ostrel::engine
