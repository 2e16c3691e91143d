#pragma once

#include <vector>

#include "base/ordered_map.h"
#include "presentation/audio/audio_player.h"

namespace ostrel::presentation {

/// A kind of sound, with a volume and a node of its own.
class BaseAudioModule : public Object {
  OSTREL_CLASS(BaseAudioModule, Object, "")

 public:
  virtual void Init() = 0;
  virtual void Release() = 0;
  virtual void OnUpdate() = 0;
  /// Gives the play id.
  virtual int Play(OstrelAudioSource request) = 0;
  virtual void Stop(int audioId) = 0;
  virtual void StopAll() = 0;

  virtual void SetMute(int audioId, bool mute);
  virtual void SetMuteAll(bool mute);
  virtual void Pause(int audioId);
  virtual void PauseAll();
  virtual void UnPause(int audioId);
  virtual void UnPauseAll();
  virtual void SetVolume(float volume) { Volume = volume; }

  const Weak<StageNode>& GetHostObject() const { return mHostObject; }

  float Volume = 1;

 protected:
  using Players = std::vector<Ref<OstrelBaseAudioPlayer>>;

  /// Empty when the id names none.
  virtual Ref<OstrelBaseAudioPlayer> PlayerOf(int audioId) const = 0;
  /// A snapshot, since an end action may change them.
  virtual Players AllPlayers() const = 0;

  Weak<StageNode> mHostObject = StageNode::Create();
};

/// Short sounds that overlap on one source. Every play id is 0, and any stop silences them all.
class Ostrel2DOneShotAudioModule final : public BaseAudioModule {
  OSTREL_CLASS(Ostrel2DOneShotAudioModule, BaseAudioModule, "")

 public:
  /// A reference on a clip's bundle, and the real time at which it is given back.
  struct OneShotLife {
    std::string ClipAbName;
    float LifeTime = 0;
  };

  void Init() override;
  void Release() override;
  void OnUpdate() override;
  /// At the volume that the module has when the clip arrives.
  int Play(OstrelAudioSource request) override;
  void Stop(int /*audioId*/) override { StopAll(); }
  void StopAll() override;
  /// It never runs, since the player is never in the playing state.
  void RegisterPlayEndAction(Callback<void()> action);

 protected:
  Ref<OstrelBaseAudioPlayer> PlayerOf(int /*audioId*/) const override { return mAudioPlayer; }
  Players AllPlayers() const override;

 private:
  void PlayLoaded(const Ref<StageObject>& asset, const std::string& bundlePath);

  Ref<Ostrel2DOneShotAudioPlayer> mAudioPlayer;
  std::vector<OneShotLife> mOneShotLifeL;
};

/// One cross-fading music voice. It ignores play ids, and does nothing once it is released.
class Ostrel2DAudioModule final : public BaseAudioModule {
  OSTREL_CLASS(Ostrel2DAudioModule, BaseAudioModule, "")

 public:
  void Init() override { m2DAudio = New<Ostrel2DAudioPlayer>(*mHostObject); }
  void Release() override;
  void OnUpdate() override;
  int Play(OstrelAudioSource request) override;
  void Stop(int /*audioId*/) override { StopAll(); }
  void StopAll() override;
  void SetVolume(float volume) override;
  void RegisterPlayEndAction(Callback<void()> action);

 protected:
  Ref<OstrelBaseAudioPlayer> PlayerOf(int /*audioId*/) const override { return m2DAudio; }
  Players AllPlayers() const override;

 private:
  Ref<Ostrel2DAudioPlayer> m2DAudio;
};

/// A voice for each running sound, reached by its play id.
class Ostrel2DMultiAudioModule final : public BaseAudioModule {
  OSTREL_CLASS(Ostrel2DMultiAudioModule, BaseAudioModule, "")

 public:
  void Init() override {}
  void Release() override;
  void OnUpdate() override;
  int Play(OstrelAudioSource request) override;
  void Stop(int audioId) override;
  void StopAll() override;
  void SetVolume(float volume) override;

 protected:
  Ref<OstrelBaseAudioPlayer> PlayerOf(int audioId) const override;
  Players AllPlayers() const override;

 private:
  Ref<Ostrel2DAudioPlayer> TakePlayer();

  /// The live players, in play order.
  OrderedMap<int, Ref<Ostrel2DAudioPlayer>> mUiAudioPlayerD;
  std::vector<Ref<Ostrel2DAudioPlayer>> mTempAudioPlayers;
};

/// Steps and controls the positional players that their owners register; an id is such a key.
class Ostrel3DAudioModule final : public BaseAudioModule {
  OSTREL_CLASS(Ostrel3DAudioModule, BaseAudioModule, "")

 public:
  void Init() override { mAudio3dPlayerD.Clear(); }
  void Release() override;
  void OnUpdate() override;
  /// A NotSupported error: owners play their players themselves.
  int Play(OstrelAudioSource request) override;
  void Stop(int audioId) override;
  void StopAll() override;
  void SetVolume(float volume) override;

  /// Gives it the module's volume. It replaces the player that has the key.
  void AddAudioPlayer(int64_t uuid, Ostrel3DAudioPlayer& audioPlayer);
  /// Releases it.
  void RemoveAudioPlayer(int64_t uuid);

 protected:
  Ref<OstrelBaseAudioPlayer> PlayerOf(int audioId) const override;
  Players AllPlayers() const override;

 private:
  /// In the order of their registration.
  OrderedMap<int64_t, Ref<Ostrel3DAudioPlayer>> mAudio3dPlayerD;
};

}  // namespace ostrel::presentation
