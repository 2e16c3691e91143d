#pragma once

#include "core/singletons/singleton.h"
#include "presentation/audio/audio_module.h"

namespace ostrel::presentation {

/// Holds the audio modules under their ids. Whoever makes it calls Init, and Update every frame.
class AudioManager : public BaseManager {
  OSTREL_CLASS(AudioManager, BaseManager, "")

 public:
  class AudioModuleDefine {
    OSTREL_STATIC_CLASS(AudioModuleDefine, "AudioManager")

   public:
    static constexpr int AUDIO_MODULE_UI = 1;
    static constexpr int AUDIO_MODULE_BGM = 2;
  };

  /// Releases every module.
  void ResetData() override;
  void Destroy() override;
  /// Adds the one-shot module of the UI and the music module.
  virtual void Init();
  virtual void InitObject();
  virtual void Update();

  const Weak<StageNode>& GetHostObject() const { return mStageNode; }

  /// An id that is taken is an Argument error.
  void AddModule(const Type& moduleClass, int moduleId, std::string_view hostNodeName);
  template <class T>
  void AddModule(int moduleId, std::string_view hostNodeName) {
    AddModule(TypeOf<T>(), moduleId, hostNodeName);
  }

  /// An unknown id is a KeyNotFound error, and a module of another class an InvalidCast error.
  Ref<BaseAudioModule> GetModule(int moduleId) const { return mAudioModuleD.At(moduleId); }
  template <class T>
  Ref<T> GetModule(int moduleId) const {
    return Value(GetModule(moduleId)).As<Ref<T>>();
  }

 private:
  OrderedMap<int, Ref<BaseAudioModule>> mAudioModuleD;
  Weak<StageNode> mStageNode;
};

/// The manager that the game starts.
class NivGameAudioManager final : public AudioManager {
  OSTREL_CLASS(NivGameAudioManager, AudioManager, "OstrelLua")
};

/// The manager in use, and its two main modules.
class AudioUtils {
  OSTREL_STATIC_CLASS(AudioUtils, "")

 public:
  static inline Ref<AudioManager> AUDIO_MANAGER;
  static inline Ref<BaseAudioModule> BgmAudioModule;
  static inline Ref<BaseAudioModule> UiAudioModule;

  static void SetAudioManager(AudioManager& audioMgr, int bgmAudioModuleID, int uiAudioModuleID);
  /// All but the volume.
  static void SetSourceData(AudioSource& source, const OstrelAudioSource& data);
  /// Without a UI module there is no sound, and no error.
  static void ClickAudio(Component* button, std::string audioPath);
};

}  // namespace ostrel::presentation
