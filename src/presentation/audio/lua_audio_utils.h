#pragma once

#include <string>

#include "engine/scene/stage_object.h"

namespace ostrel::presentation {

class BaseAudioModule;
class Ostrel2DAudioModule;

/// Music and sounds for scripts. An unknown module id is a KeyNotFound error.
class LuaAudioUtils {
  OSTREL_STATIC_CLASS(LuaAudioUtils, "OstrelLua")

 public:
  static float GetBgAudioVolume();
  static void SetBgAudioVolume(float volume);
  static float GetSoundEffectVolume();
  static void SetSoundEffectVolume(float volume);

  static Ref<BaseAudioModule> GetModule(int moduleId);
  /// Empty when the music module is of another kind.
  static Ref<Ostrel2DAudioModule> GetBgmAudioModule();

  /// An empty path stops the music.
  static void PlayBgAudio(std::string filePath, float transitionTime, bool async, bool loop);
  static void PauseBgAudio();
  static void UnPauseBgAudio();
  static void StopBgAudio();
  /// Repeats the last PlayBgAudio, even after a stop. The launcher calls it when the app is paused.
  static void Restart();

  static void PlaySoundEffect(int audioModuleID, std::string filePath, float transitionTime,
                              bool async);
  /// Gives the play id.
  static int PlaySoundEffects(int audioModuleID, std::string filePath, bool async, bool bLoop);
  static void PlayOneShotSoundEffect(std::string filePath, bool async);
  static void StopSoundEffects(int audioModuleId, int id);
  /// Scripts also know it as StopSoundEffect and StopPlayOneShotSoundEffect.
  static void StopAllSoundEffects(int audioModuleId);

 private:
  static inline std::string _filePath;
  static inline float _transitionTime = 0;
  static inline bool _async = false;
  static inline bool _loop = false;
};

class NivGameAudioUtils {
  OSTREL_STATIC_CLASS(NivGameAudioUtils, "OstrelLua")
};

}  // namespace ostrel::presentation
