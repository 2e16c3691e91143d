#pragma once

#include <string>

#include "engine/audio/audio_source.h"

namespace ostrel::presentation {

/// A request to play a clip. Only the positional player applies the priority and what follows it.
struct OstrelAudioSource {
  OSTREL_STRUCT(OstrelAudioSource, "")

  OstrelAudioSource() = default;
  OstrelAudioSource(std::string audioClip, float transitionTime, bool async, bool loop,
                    int priority = 1, float dopplerLevel = 0, float maxDistance = 0,
                    float minDistance = 0, int rolloffMode = 0, float spread = 0,
                    float spatialBlend = 0);

  void SetVolume(float volume) { mVolume = volume; }

  bool mLoop = false;
  int mPriority = 0;
  /// The seconds over which music fades in.
  float mTransitionTime = 0;
  /// An asset path.
  std::string mAudioClip;
  float mDopplerLevel = 0;
  float mSpread = 0;
  int mRolloffMode = 0;
  float mMinDistance = 0;
  float mMaxDistance = 0;
  float mVolume = 1;
  bool mAsync = false;
  float mSpatialBlend = 0;
};

/// The resource side of a sound: each Take is balanced by one GiveBack on the same bundle path.
namespace clip_references {

void Load(const OstrelAudioSource& request,
          Callback<void(const Ref<StageObject>& asset, const std::string& bundlePath)> loaded);
void WarnOfBadClip(const std::string& bundlePath);
void Take(const std::string& bundlePath);
/// Empties the path; an empty one holds nothing.
void GiveBack(std::string& bundlePath);

}  // namespace clip_references

/// Drives one audio source. It is playing from a request until a stop, a failed load or the end of
/// the clip; a newer request supersedes a load that is still under way.
class OstrelBaseAudioPlayer : public Object {
  OSTREL_CLASS(OstrelBaseAudioPlayer, Object, "")

 public:
  virtual bool GetIsPlaying() const { return mIsPlaying; }
  /// Leaving the playing state runs PlayEnd.
  virtual void SetIsPlaying(bool isPlaying);
  virtual void PlayEnd();
  virtual void Init() = 0;

  virtual void Play(const Ref<AudioClip>& clip, OstrelAudioSource request) = 0;
  /// Gives the play id, or 0 for an empty path.
  virtual int Play(OstrelAudioSource request);
  /// Takes the result of a load.
  virtual void Play(const Ref<StageObject>& asset, const std::string& assetName, int audioId,
                    OstrelAudioSource request);

  virtual void Stop();
  virtual void SetMute(bool mute);
  virtual void SetVolume(float volume);
  /// Without the end action.
  virtual void Release();
  virtual void OnUpdate();
  virtual bool IsFree() const { return !GetIsPlaying(); }
  virtual void Pause();
  virtual void UnPause();

  int GetAudioId() const { return mAudioId; }
  /// The next play id, of one count for all players.
  static int GetUUID();
  const Weak<StageNode>& GetHostNode() const { return mHostNode; }
  /// The action may play again.
  void RegisterPlayEndAction(Callback<void()> action) { mPlayEndAction = std::move(action); }

 protected:
  /// Each final class calls Init from its own constructor, where the call reaches it.
  explicit OstrelBaseAudioPlayer(StageNode& hostNode) : mHostNode(&hostNode) {}

  /// Stops the source, clears its clip and gives the held reference back.
  void Silence();

  std::string mAudioAssetName;
  int mAudioId = 0;
  Weak<AudioSource> mAudioSource;
  static inline uint32_t UUID = 0;
  bool mIsPlaying = false;
  Callback<void()> mPlayEndAction;
  Weak<StageNode> mHostNode;

 private:
  bool isLoading_ = false;
};

/// A music voice: the current track fades out over its own fade time, and then the next fades in.
class Ostrel2DAudioPlayer final : public OstrelBaseAudioPlayer {
  OSTREL_CLASS(Ostrel2DAudioPlayer, OstrelBaseAudioPlayer, "")

 public:
  enum class TransitionEnum : uint8_t { NONE, TOMIN, TOMAX };
  OSTREL_NESTED_ENUM(TransitionEnum, "Ostrel2DAudioPlayer", NONE, TOMIN, TOMAX)

  explicit Ostrel2DAudioPlayer(StageNode& hostNode) : Super(hostNode) { Init(); }

  using Super::Play;
  void Init() override { mAudioSource = mHostNode->AddComponent<AudioSource>(); }
  void Play(const Ref<AudioClip>& clip, OstrelAudioSource request) override;
  void Stop() override;
  void SetVolume(float volume) override;
  /// It can be played again afterwards.
  void Release() override;
  void OnUpdate() override;

 private:
  void BeginFade(TransitionEnum fade, float start, float duration);
  void StartPendingTrack(float now);
  void MakePendingTrackCurrent();
  void DropTracks();

  float mStratTime = 0;
  float mEndTime = 0;
  float mNowDurationTime = 0;
  std::string mNowAbName;
  float mNextDurationTime = 0;
  std::string mNextAbName;
  Ref<AudioClip> mNextClip;
  float mBgVolume = 0;
  TransitionEnum mType = TransitionEnum::NONE;
};

/// Overlapping sounds on one source. It never enters the playing state.
class Ostrel2DOneShotAudioPlayer final : public OstrelBaseAudioPlayer {
  OSTREL_CLASS(Ostrel2DOneShotAudioPlayer, OstrelBaseAudioPlayer, "")

 public:
  explicit Ostrel2DOneShotAudioPlayer(StageNode& hostNode) : Super(hostNode) { Init(); }

  using Super::Play;
  void Init() override { mAudioSource = mHostNode->AddComponent<AudioSource>(); }
  void Play(const Ref<AudioClip>&, OstrelAudioSource) override {}
  void Play(const Ref<AudioClip>& clip, float volume);
};

/// A sound at its owner's node. Its volume is the module's, not the request's.
class Ostrel3DAudioPlayer final : public OstrelBaseAudioPlayer {
  OSTREL_CLASS(Ostrel3DAudioPlayer, OstrelBaseAudioPlayer, "")

 public:
  explicit Ostrel3DAudioPlayer(StageNode& hostNode) : Super(hostNode) { Init(); }

  using Super::Play;
  void Init() override { mAudioSource = mHostNode->GetOrAddComponent<AudioSource>(); }
  void Play(const Ref<AudioClip>& clip, OstrelAudioSource request) override;
};

}  // namespace ostrel::presentation
