/*
 * Plays clips on audio sources and keeps the bundle of a clip referenced for as long as a player
 * holds it. A request gets a new id and starts a load; when the asset arrives, the id shows
 * whether it is still wanted, and the derived player then puts the clip on its source. The fall of
 * the playing flag is what ends a play: it silences the player and then runs the end action. The
 * 2D player fades the old track out before it fades the next one in, one step per OnUpdate, and
 * passes the bundle names along with the tracks.
 */
#include "presentation/audio/audio_player.h"

#include "core/log/log.h"
#include "engine/math/scalar.h"
#include "engine/scene/game_time.h"
#include "presentation/audio/audio_manager.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::presentation {

// The volume is no parameter; it is set separately through SetVolume.
OstrelAudioSource::OstrelAudioSource(std::string audioClip, float transitionTime, bool async,
                                     bool loop, int priority, float dopplerLevel, float maxDistance,
                                     float minDistance, int rolloffMode, float spread,
                                     float spatialBlend)
    : mLoop(loop),
      mPriority(priority),
      mTransitionTime(transitionTime),
      mAudioClip(std::move(audioClip)),
      mDopplerLevel(dopplerLevel),
      mSpread(spread),
      mRolloffMode(rolloffMode),
      mMinDistance(minDistance),
      mMaxDistance(maxDistance),
      mAsync(async),
      mSpatialBlend(spatialBlend) {}

void OstrelAudioSource::Describe(TypeBuilder<OstrelAudioSource>& type) {
  using R = OstrelAudioSource;
  // Registers a member twice: under its own name as private, and without its first letter as a
  // read-only, transient view. So "mLoop" also appears as "Loop". The first letter is dropped
  // unchecked, so each name must carry the prefix.
  const auto member = [&](std::string_view field, auto pointer) {
    type.Field(field, pointer).Private();
    type.Field(field.substr(1), pointer).ReadOnly().Transient();
  };
  member("mLoop", &R::mLoop);
  member("mPriority", &R::mPriority);
  member("mTransitionTime", &R::mTransitionTime);
  member("mAudioClip", &R::mAudioClip);
  member("mDopplerLevel", &R::mDopplerLevel);
  member("mSpread", &R::mSpread);
  member("mRolloffMode", &R::mRolloffMode);
  member("mMinDistance", &R::mMinDistance);
  member("mMaxDistance", &R::mMaxDistance);
  member("mVolume", &R::mVolume);
  member("mAsync", &R::mAsync);
  member("mSpatialBlend", &R::mSpatialBlend);
  // The type list has to follow the parameter order of the constructor.
  type.Constructor<std::string, float, bool, bool, int, float, float, float, int, float, float>()
      .Method("SetVolume", &R::SetVolume);
}

void clip_references::Load(const OstrelAudioSource& request,
                           Callback<void(const Ref<StageObject>&, const std::string&)> loaded) {
  // The loader's last flag has the opposite sense of mAsync.
  resources::ResourceManager::Instance().LoadObject(request.mAudioClip, loaded, !request.mAsync);
}

void clip_references::WarnOfBadClip(const std::string& bundlePath) {
  Log::Warning("音频数据错误" + bundlePath);
}

void clip_references::Take(const std::string& bundlePath) {
  resources::ResourceManager::Instance().AddRefCount(bundlePath, "");
}

void clip_references::GiveBack(std::string& bundlePath) {
  if (bundlePath.empty()) return;
  // The caller's name is emptied before the count goes down, so a second call with the same
  // variable stops at the check above and one reference is not returned twice.
  resources::ResourceManager::Instance().ReduceRefCount(std::exchange(bundlePath, {}), "");
}

void OstrelBaseAudioPlayer::SetIsPlaying(bool isPlaying) {
  // Only a change from playing to not playing ends a play. The flag is already down when PlayEnd
  // runs, so the Stop in there goes on to Silence and does not come round again.
  if (std::exchange(mIsPlaying, isPlaying) && !isPlaying) PlayEnd();
}

void OstrelBaseAudioPlayer::PlayEnd() {
  // The end action may drop the last outside reference to this player.
  const Ref<OstrelBaseAudioPlayer> keptAlive = this;
  Stop();
  // Runs a copy, since the action may register another one or release the player, which clears the
  // member.
  if (auto action = mPlayEndAction) action();
}

int OstrelBaseAudioPlayer::GetUUID() { return static_cast<int>(UUID++); }

int OstrelBaseAudioPlayer::Play(OstrelAudioSource request) {
  const Ref<OstrelBaseAudioPlayer> keptAlive = this;
  // The flag goes up even for an empty path. Such a request counts as a play that ends at once:
  // the old sound stops and the end action runs, also on a player that was idle.
  SetIsPlaying(true);
  if (request.mAudioClip.empty()) {
    SetIsPlaying(false);
    return 0;
  }
  // The new id makes earlier loads stale. If request 7 is still loading when request 8 starts, the
  // asset for 7 arrives with an id that no longer matches and is ignored.
  mAudioId = GetUUID();
  // Set before the load, which may call back at once and clear it. Set afterwards, it would stay
  // up and OnUpdate would never notice the end of the clip.
  isLoading_ = true;
  // The weak reference means that a pending load does not keep the player alive.
  clip_references::Load(request, [self = Weak(this), id = mAudioId, request](
                                     const Ref<StageObject>& asset, const std::string& bundlePath) {
    if (const auto player = self.Lock()) player->Play(asset, bundlePath, id, request);
  });
  return mAudioId;
}

void OstrelBaseAudioPlayer::Play(const Ref<StageObject>& asset, const std::string& assetName,
                                 int audioId, OstrelAudioSource request) {
  // No reference is held for the asset yet, so a stale one needs no cleanup.
  if (!GetIsPlaying() || audioId != mAudioId) return;
  isLoading_ = false;
  const Ref<AudioClip> clip = Cast<AudioClip>(asset);
  if (!clip) {
    SetIsPlaying(false);
    return clip_references::WarnOfBadClip(assetName);
  }
  // On a 2D player the name is normally empty here, because its Play has moved it to mNextAbName.
  // The old track's bundle thus stays referenced while it fades out.
  clip_references::GiveBack(mAudioAssetName);
  mAudioAssetName = assetName;
  clip_references::Take(mAudioAssetName);
  Play(clip, std::move(request));
}

void OstrelBaseAudioPlayer::Stop() {
  // That comes back here before the end action, and what the action starts must stay.
  if (GetIsPlaying()) return SetIsPlaying(false);
  Silence();
}

// Leaves the playing flag and the end action alone, so Release can use it without ending a play.
// Taking the clip off the source also tells the 2D player that there is nothing to fade out.
void OstrelBaseAudioPlayer::Silence() {
  isLoading_ = false;
  if (mAudioSource) {
    mAudioSource->Stop();
    mAudioSource->SetClip(nullptr);
  }
  clip_references::GiveBack(mAudioAssetName);
}

void OstrelBaseAudioPlayer::SetMute(bool mute) {
  if (mAudioSource) mAudioSource->mute = mute;
}

void OstrelBaseAudioPlayer::SetVolume(float volume) {
  if (mAudioSource) mAudioSource->volume = volume;
}

void OstrelBaseAudioPlayer::Pause() {
  if (mAudioSource) mAudioSource->Pause();
}

void OstrelBaseAudioPlayer::UnPause() {
  if (mAudioSource) mAudioSource->UnPause();
}

void OstrelBaseAudioPlayer::Release() {
  mHostNode.Reset();
  // The flag and the action are cleared directly, so this release runs no end action, unlike that
  // of the 2D player.
  mIsPlaying = false;
  mPlayEndAction = {};
  Silence();
  mAudioSource.Reset();
  mAudioId = 0;
}

void OstrelBaseAudioPlayer::OnUpdate() {
  // The end of the old clip must not cancel a request that is still loading.
  if (!GetIsPlaying() || isLoading_ || !mAudioSource) return;
  // A looping source has no end, and a source without a clip has not started one.
  if (!mAudioSource->loop && !mAudioSource->GetClip().IsEmpty() && mAudioSource->HasStopped()) {
    SetIsPlaying(false);
  }
}

void OstrelBaseAudioPlayer::Describe(TypeBuilder<OstrelBaseAudioPlayer>& type) {
  using P = OstrelBaseAudioPlayer;
  type.Property("IsPlaying", &P::GetIsPlaying, &P::SetIsPlaying)
      .Property("AudioId", &P::GetAudioId)
      .Property("HostNode", &P::GetHostNode)
      .Method("Play", Overload<OstrelAudioSource>(&P::Play))
      .Method("Stop", &P::Stop)
      .Method("SetMute", &P::SetMute)
      .Method("SetVolume", &P::SetVolume)
      .Method("Release", &P::Release)
      .Method("OnUpdate", &P::OnUpdate)
      .Method("IsFree", &P::IsFree)
      .Method("Pause", &P::Pause)
      .Method("UnPause", &P::UnPause)
      .Method("RegisterPlayEndAction", &P::RegisterPlayEndAction);
}

void Ostrel2DAudioPlayer::Play(const Ref<AudioClip>& clip, OstrelAudioSource request) {
  if (!mAudioSource) return;
  const float now = Time::RealtimeSinceStartup();
  mBgVolume = request.mVolume;
  // During a fade-out the waiting track has not sounded yet. It is replaced, and the fade-out
  // carries on.
  if (mType == TransitionEnum::TOMIN) clip_references::GiveBack(mNextAbName);
  if (mType == TransitionEnum::TOMAX) {
    // Down from the volume that the fade-in has reached.
    MakePendingTrackCurrent();
    // Mirrors the elapsed part of the fade. Take a fade-in of 4 seconds from 10 to 14, interrupted
    // at 13: the fade-out is dated from 12 to 16, so it is a quarter done and continues at three
    // quarters of the volume. The duration is that of the interrupted track, which the line before
    // has just made current.
    BeginFade(TransitionEnum::TOMIN, now - (mEndTime - now), mNowDurationTime);
  }
  // The reference moves with the name, so the base class no longer gives it back when the next
  // asset arrives.
  mNextAbName = std::exchange(mAudioAssetName, {});
  mNextClip = clip;
  mNextDurationTime = request.mTransitionTime;
  // A track that arrives during a fade plays with the loop flag that the source has.
  if (mType != TransitionEnum::NONE) return;

  mAudioSource->loop = request.mLoop;
  mAudioSource->playOnAwake = false;
  if (mAudioSource->GetClip().IsEmpty()) return StartPendingTrack(now);
  // The fade-out lasts as long as the current track's own transition time; the new one counts from
  // the fade-in on.
  BeginFade(TransitionEnum::TOMIN, now, mNowDurationTime);
}

void Ostrel2DAudioPlayer::BeginFade(TransitionEnum fade, float start, float duration) {
  mType = fade;
  mStratTime = start;
  mEndTime = start + duration;
}

void Ostrel2DAudioPlayer::StartPendingTrack(float now) {
  BeginFade(TransitionEnum::TOMAX, now, mNextDurationTime);
  mAudioSource->SetClip(std::exchange(mNextClip, nullptr));
  mAudioSource->volume = 0;
  mAudioSource->Play();
  // The old bundle is given back only now that the source has left its clip. For a first track the
  // name is empty and nothing happens.
  clip_references::GiveBack(mNowAbName);
}

// A track that is fading in still counts as pending; it becomes current when the fade is over or
// is interrupted.
void Ostrel2DAudioPlayer::MakePendingTrackCurrent() {
  mNowAbName = std::exchange(mNextAbName, {});
  mNowDurationTime = mNextDurationTime;
}

void Ostrel2DAudioPlayer::OnUpdate() {
  // The base class looks for the end of the clip only outside a fade, so a clip that runs out
  // while fading does not end the play.
  if (mType == TransitionEnum::NONE || !mAudioSource) return Super::OnUpdate();
  const float now = Time::RealtimeSinceStartup();
  const bool fadesIn = mType == TransitionEnum::TOMAX;
  // A fade of zero length is over at once and never reaches the division below.
  if (now < mEndTime) {
    // One second into a fade of 4 seconds this is 0.25: a fade-in is then at a quarter of
    // mBgVolume and a fade-out at three quarters.
    const float done =
        scalar::Clamp01((now - mStratTime) / (fadesIn ? mNextDurationTime : mNowDurationTime));
    mAudioSource->volume = mBgVolume * (fadesIn ? done : 1 - done);
  } else if (fadesIn) {
    MakePendingTrackCurrent();
    mAudioSource->volume = mBgVolume;
    mType = TransitionEnum::NONE;
  } else {
    StartPendingTrack(now);
  }
}

void Ostrel2DAudioPlayer::SetVolume(float volume) {
  // During a fade the source is left alone, and the next OnUpdate works towards the new volume.
  if (mType == TransitionEnum::NONE) Super::SetVolume(volume);
  mBgVolume = volume;
}

void Ostrel2DAudioPlayer::Stop() {
  // Comes first because the base Stop may run the end action; dropping the tracks afterwards would
  // also discard what that action has started.
  DropTracks();
  Super::Stop();
}

void Ostrel2DAudioPlayer::Release() {
  const Ref<Ostrel2DAudioPlayer> keptAlive = this;
  // Ends the play in the normal way, end action included. The base Release is not called, so the
  // source and the registered action remain for another play.
  SetIsPlaying(false);
  // Whatever the end action may have started goes too.
  mIsPlaying = false;
  // With the flag down, a load that the action began is ignored when it arrives.
  DropTracks();
  Silence();
}

void Ostrel2DAudioPlayer::DropTracks() {
  clip_references::GiveBack(mNowAbName);
  clip_references::GiveBack(mNextAbName);
  mNextClip.Reset();
  mType = TransitionEnum::NONE;
}

void Ostrel2DAudioPlayer::Describe(TypeBuilder<Ostrel2DAudioPlayer>& type) {
  type.Constructor<StageNode&>();
}

void Ostrel2DOneShotAudioPlayer::Play(const Ref<AudioClip>& clip, float volume) {
  // Bypasses the base class's request path, so there is no id, load or playing flag here, and the
  // module holds the bundle reference.
  if (mAudioSource) mAudioSource->PlayOneShot(clip, volume);
}

void Ostrel2DOneShotAudioPlayer::Describe(TypeBuilder<Ostrel2DOneShotAudioPlayer>& type) {
  type.Constructor<StageNode&>().Method(
      "Play", Overload<const Ref<AudioClip>&, float>(&Ostrel2DOneShotAudioPlayer::Play));
}

void Ostrel3DAudioPlayer::Play(const Ref<AudioClip>& clip, OstrelAudioSource request) {
  if (!mAudioSource) return;
  mAudioSource->SetClip(clip);
  // Applied before the start, so the loop and distance settings hold from the beginning of the
  // sound.
  AudioUtils::SetSourceData(*mAudioSource, request);
  mAudioSource->Play();
}

void Ostrel3DAudioPlayer::Describe(TypeBuilder<Ostrel3DAudioPlayer>& type) {
  type.Constructor<StageNode&>();
}

}  // namespace ostrel::presentation
