/*
 * Forwards script calls for music and sounds to the audio modules that AudioUtils holds, and
 * registers the functions under the names scripts use. Music goes to the music module, one-shot
 * sounds to the UI module, and other effects to whichever module the given id selects. The only
 * state kept here is the arguments of the last PlayBgAudio, which Restart plays again.
 */
#include "presentation/audio/lua_audio_utils.h"

#include "presentation/audio/audio_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {

float LuaAudioUtils::GetBgAudioVolume() { return AudioUtils::BgmAudioModule->Volume; }
void LuaAudioUtils::SetBgAudioVolume(float volume) {
  AudioUtils::BgmAudioModule->SetVolume(volume);
}
float LuaAudioUtils::GetSoundEffectVolume() { return AudioUtils::UiAudioModule->Volume; }

void LuaAudioUtils::SetSoundEffectVolume(float volume) {
  AudioUtils::UiAudioModule->SetVolume(volume);
}

Ref<BaseAudioModule> LuaAudioUtils::GetModule(int moduleId) {
  return AudioUtils::AUDIO_MANAGER->GetModule(moduleId);
}

Ref<Ostrel2DAudioModule> LuaAudioUtils::GetBgmAudioModule() {
  return Cast<Ostrel2DAudioModule>(AudioUtils::BgmAudioModule);
}

void LuaAudioUtils::PlayBgAudio(std::string filePath, float transitionTime, bool async, bool loop) {
  // Copied rather than moved, because the path is still needed for the request below. An empty
  // path is remembered too, so after a PlayBgAudio that stops the music, Restart has nothing to
  // repeat.
  _filePath = filePath;
  _transitionTime = transitionTime;
  _async = async;
  _loop = loop;
  AudioUtils::BgmAudioModule->Play({std::move(filePath), transitionTime, async, loop});
}

void LuaAudioUtils::PauseBgAudio() { AudioUtils::BgmAudioModule->PauseAll(); }
void LuaAudioUtils::UnPauseBgAudio() { AudioUtils::BgmAudioModule->UnPauseAll(); }
void LuaAudioUtils::StopBgAudio() { AudioUtils::BgmAudioModule->StopAll(); }

void LuaAudioUtils::Restart() {
  // The by-value parameter gives PlayBgAudio its own copy of _filePath, so moving from it leaves
  // the remembered path intact for the next Restart.
  if (!_filePath.empty()) PlayBgAudio(_filePath, _transitionTime, _async, _loop);
}

void LuaAudioUtils::PlaySoundEffect(int audioModuleID, std::string filePath, float transitionTime,
                                    bool async) {
  // The play id is dropped here; a script that must stop this one sound later needs
  // PlaySoundEffects instead.
  GetModule(audioModuleID)->Play({std::move(filePath), transitionTime, async, false});
}

int LuaAudioUtils::PlaySoundEffects(int audioModuleID, std::string filePath, bool async,
                                    bool bLoop) {
  return GetModule(audioModuleID)->Play({std::move(filePath), 0, async, bLoop});
}

void LuaAudioUtils::PlayOneShotSoundEffect(std::string filePath, bool async) {
  AudioUtils::UiAudioModule->Play({std::move(filePath), 0, async, false});
}

void LuaAudioUtils::StopSoundEffects(int audioModuleId, int id) {
  GetModule(audioModuleId)->Stop(id);
}
void LuaAudioUtils::StopAllSoundEffects(int audioModuleId) { GetModule(audioModuleId)->StopAll(); }

void LuaAudioUtils::Describe(TypeBuilder<LuaAudioUtils>& type) {
  // StopSoundEffect and StopSoundEffects differ by more than a letter: the first takes a module id
  // and stops everything on it, the second also takes the play id to stop.
  type.StaticProperty("BgAudioVolume", &GetBgAudioVolume, &SetBgAudioVolume)
      .StaticProperty("SoundEffectVolume", &GetSoundEffectVolume, &SetSoundEffectVolume)
      .StaticMethod("GetModule", &GetModule)
      .StaticMethod("GetBgmAudioModule", &GetBgmAudioModule)
      .StaticMethod("PlayBgAudio", &PlayBgAudio)
      .StaticMethod("PauseBgAudio", &PauseBgAudio)
      .StaticMethod("UnPauseBgAudio", &UnPauseBgAudio)
      .StaticMethod("Restart", &Restart)
      .StaticMethod("PlaySoundEffect", &PlaySoundEffect)
      .StaticMethod("PlaySoundEffects", &PlaySoundEffects)
      .StaticMethod("PlayOneShotSoundEffect", &PlayOneShotSoundEffect)
      .StaticMethod("StopBgAudio", &StopBgAudio)
      .StaticMethod("StopSoundEffect", &StopAllSoundEffects)
      .StaticMethod("StopSoundEffects", &StopSoundEffects)
      .StaticMethod("StopAllSoundEffects", &StopAllSoundEffects)
      .StaticMethod("StopPlayOneShotSoundEffect", &StopAllSoundEffects);
  // Scripts call these two, and the listener stays where it is.
  type.StaticMethod("Set3DListener", [](Transform*) {}).StaticMethod("Remove3DListener", [] {});
}

void NivGameAudioUtils::Describe(TypeBuilder<NivGameAudioUtils>& type) {
  // The same accessors as in LuaAudioUtils, so both script classes read and change one volume,
  // that of the UI module.
  type.StaticProperty("SoundEffectVolume", &LuaAudioUtils::GetSoundEffectVolume,
                      &LuaAudioUtils::SetSoundEffectVolume);
}

}  // namespace ostrel::presentation
