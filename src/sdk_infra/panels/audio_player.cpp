/*
 * Plays one clip, which the first StartAudio fetches and later ones replay. LoadAudio waits for
 * the request, hands the data to the audio source that Awake added, and calls onPlay once the
 * sound starts; a failed load is only logged, so the next StartAudio tries again.
 */
#include "sdk_infra/panels/audio_player.h"

#include "engine/audio/audio_source.h"
#include "engine/device/web_request.h"
#include "reflect/type_builder.h"
#include "sdk_infra/log.h"

namespace ostrel::sdk_infra {

void TovinAudioPlayer::Awake() { audioSource = AddComponent<AudioSource>(); }

void TovinAudioPlayer::StartAudio(const std::string& url, Callback<void()> onPlay) {
  SdkLog::i("准备播放...");
  if (!_IsLoaded) return void(StartFrameloop(LoadAudio(url, std::move(onPlay))));
  audioSource->Play();
  onPlay();
}

// Takes its arguments by value, since it runs on after StartAudio has returned.
Frameloop TovinAudioPlayer::LoadAudio(std::string url, Callback<void()> onPlay) {
  SdkLog::i("加载音频资源...");
  const Ref<WebRequest> request = New<WebRequest>(url);
  request->allowLocalFile = true;
  request->Send();
  co_await request;
  if (!request->Succeeded()) {
    co_return SdkLog::w("Load Audio Error: " + MaskSecrets(url) + ": " + request->GetError());
  }

  audioSource->SetClip(New<AudioClip>(request->GetData()));
  _IsLoaded = true;
  // Calls made before the clip has loaded each start a load. If the sound was stopped meanwhile,
  // _IsStop keeps a later load from starting it again.
  if (!_IsStop && !audioSource->IsPlaying()) {
    audioSource->Play();
    onPlay();
  }
  _IsStop = false;
}

void TovinAudioPlayer::StopAudio(Callback<void()> onStop) {
  if (!_IsLoaded || !audioSource->IsPlaying()) return;
  SdkLog::i("停止播放...");
  _IsStop = true;
  audioSource->Stop();
  onStop();
}

void TovinAudioPlayer::Describe(TypeBuilder<TovinAudioPlayer>& type) {
  DescribeSingleUI(type, TovinResType::StageNode, "tovin_audio_layer");
}

}  // namespace ostrel::sdk_infra
