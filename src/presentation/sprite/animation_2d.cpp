/*
 * Plays frame clips on a target: Animation2D keeps the clip, the frame index and the elapsed time,
 * and AnimationManager steps the animations registered with it. A step runs from StepAll through
 * OnUpdate and Advance to SetTargetFrameData, which has a pooled syncer write the frame to the
 * target and then tells the handlers. An animation is meant to be registered only while it is
 * playing, unpaused and enabled, so Play, Pause, Resume, Stop, OnEnable and OnDisable keep the two
 * in step. Awake must give out the id before registration, because the manager finds its slot by
 * that id. A small helper starts clips on a random frame.
 */
#include "presentation/sprite/animation_2d.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "engine/math/scalar.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation::sprite {
namespace {

// Scripts may set the frame index to anything; at the ends of an int it stays where it is.
int StepUp(int& index) {
  if (index < std::numeric_limits<int>::max()) ++index;
  return index;
}

int StepDown(int& index) {
  if (index > std::numeric_limits<int>::min()) --index;
  return index;
}

}  // namespace

// The next id to hand out; the manager's slots are keyed by these ids, so two animations must not
// share one.
int Animation2D::idCache = 0;

// Looks the manager up again once the cached one has gone. Callers still have to test the result.
Weak<AnimationManager> Animation2D::GetAnimationManager() {
  if (!animationManager) animationManager = AnimationManager::Instance();
  return animationManager;
}

void Animation2D::Register() {
  if (const Weak<AnimationManager> manager = GetAnimationManager()) manager->AddAnimation(*this);
}

void Animation2D::Unregister() {
  if (const Weak<AnimationManager> manager = GetAnimationManager()) {
    manager->RemoveAnimation(*this);
  }
}

// Picks the syncer by the target's runtime type. It may stay null, without a target or a pool for
// that type; the clip then still advances and its events still fire, but nothing is drawn.
void Animation2D::SpawnSyncer() {
  const Weak<AnimationManager> manager = GetAnimationManager();
  if (!target || !manager) return;
  syncer = manager->SpawnSyncer(target->GetType());
  if (syncer) syncer->SetTarget(target);
}

void Animation2D::RecycleSyncer() {
  if (!syncer) return;
  // The member is emptied before the pool gets the syncer back, so this animation no longer holds
  // one that may be handed to another.
  const Ref<AnimtionSyncer> recycled = std::exchange(syncer, nullptr);
  if (const Weak<AnimationManager> manager = GetAnimationManager()) manager->Recycle(recycled);
}

// An unknown name is logged, and whatever is playing goes on.
void Animation2D::Play(std::string_view animName) {
  const Ref<ClipData> clip = GetClip(animName);
  if (!clip) {
    Console::LogError(fmt::format("未找到动画:{}", animName));
    return;
  }
  Play(clip);
}

// Starts the clip from its beginning, even if it is the one already playing. On a disabled
// component the state is set up all the same, and OnEnable registers it later.
void Animation2D::Play(const Ref<ClipData>& clipData) {
  if (!clipData) Throw(ErrorKind::Argument, "clipData is null");
  // Has to be tested before the two flags are overwritten below: an animation that is playing and
  // not paused is already registered.
  if ((!isPlaying_ || isPaused) && IsActiveAndEnabled()) Register();
  const Ref<ClipData> previous = std::exchange(animation, clipData);
  isPlaying_ = true;
  isPaused = false;
  currentClipFrameCount = clipData->GetFrameCount();
  currentFrameIndex = 0;
  currentFrameTime = 0;
  isForward = true;
  // Seconds per frame: 10 FPS gives 0.1, and an FPS of 0 or less counts as 1 and gives one second.
  frameInternal = 1.0f / static_cast<float>(std::max(clipData->FPS, 1));
  // A syncer is kept from one clip to the next only while the clips are of the same type.
  if (!syncer || !previous || &previous->GetType() != &clipData->GetType()) {
    RecycleSyncer();
    SpawnSyncer();
  }
  if (currentClipFrameCount > 0) {
    // The first frame shows at once, without waiting for a step. A Reverse clip of 8 frames starts
    // on frame 7 while currentFrameIndex is 0. An empty clip writes nothing.
    SetTargetFrameData(clipData->WrapMode_ == WrapMode::Reverse ? currentClipFrameCount - 1 : 0);
  }
  // A handler may have played or stopped by now; the event still tells of this clip.
  OnPlayAnimation(clipData);
}

// The target keeps the last frame written, since nothing is written here. Clearing
// lastSetFrameIndex keeps SetFlip from drawing a frame of the stopped clip.
void Animation2D::Stop() {
  if (!isPlaying_) return;
  Unregister();
  RecycleSyncer();
  animation = nullptr;
  lastSetFrameIndex = -1;
  isPlaying_ = false;
  isPaused = false;
}

// The syncer, the frame and the elapsed time are kept, so Resume goes on from the same point.
void Animation2D::Pause() {
  if (!isPlaying_ || isPaused) return;
  isPaused = true;
  Unregister();
}

void Animation2D::Resume() {
  if (!isPlaying_ || !isPaused) return;
  isPaused = false;
  // A disabled component only loses the paused flag here; OnEnable registers it.
  if (IsActiveAndEnabled()) Register();
}

void Animation2D::SetIsPaused(bool paused) {
  if (paused) {
    Pause();
  } else {
    Resume();
  }
}

// Writes the last frame again with the new flip, straight through the syncer, so neither
// OnFrameSync nor the clip's events fire a second time.
void Animation2D::SetFlip(FilpDirection value) {
  if (value == flip) return;
  flip = value;
  if (syncer && animation && lastSetFrameIndex >= 0) {
    syncer->SyncFrame(*animation, lastSetFrameIndex, AdjustBorder, flip);
  }
}

// Setting the index it already has does nothing, so no handler runs. The elapsed time is not
// reset, so the new frame may show for less than a full interval.
void Animation2D::SetCurrentFrameIndex(int value) {
  if (value == currentFrameIndex) return;
  currentFrameIndex = value;
  SetTargetFrameData(value);
}

// With an interval of 0.1, a Speed of 2 and steps of 0.03 seconds, the time goes to 0.06 and then
// 0.12, and the second step advances. A Speed of 0 holds the frame.
void Animation2D::OnUpdate(float dataTime) {
  if (!animation) return;
  currentFrameTime += Speed * dataTime;
  if (currentFrameTime < frameInternal) return;
  // One frame a step at most: what is left over is dropped.
  currentFrameTime = 0;
  Advance();
}

// currentFrameIndex counts upwards in Clamp and in Reverse; Reverse only mirrors the frame it
// shows. With 4 frames, indices 0, 1, 2, 3 show frames 3, 2, 1, 0, and the next step either starts
// again at frame 3 or completes.
void Animation2D::Advance() {
  const int count = currentClipFrameCount;
  switch (animation->WrapMode_) {
    case WrapMode::Clamp:
    case WrapMode::Reverse: {
      const bool reverse = animation->WrapMode_ == WrapMode::Reverse;
      if (StepUp(currentFrameIndex) < count) {
        SetTargetFrameData(reverse ? count - 1 - currentFrameIndex : currentFrameIndex);
      } else if (animation->LoopMode) {
        currentFrameIndex = 0;
        SetTargetFrameData(reverse ? count - 1 : 0);
      } else {
        OnPlayCompleted();
      }
      break;
    }
    case WrapMode::PingPong:
      StepPingPong();
      break;
  }
}

// Four frames in a loop show 0 1 2 3 2 1 0 1, with neither end shown twice in a row. Without a
// loop the clip completes on the step after it has come back to 0.
void Animation2D::StepPingPong() {
  const int count = currentClipFrameCount;
  if (isForward) {
    // Widened to 64 bits because a script may have set the index to the largest int, where adding
    // 1 would overflow.
    if (int64_t{currentFrameIndex} + 1 < count) {
      ++currentFrameIndex;
      // Turning on arrival makes the next step go down at once.
      if (currentFrameIndex == count - 1) isForward = false;
      SetTargetFrameData(currentFrameIndex);
      return;
    }
    // Already on the last frame (a clip of one frame, or one started there): turn at once, so
    // that the clip neither freezes nor skips its way back.
    isForward = false;
    // Also brings back an index set past the end: with 4 frames, 9 becomes 3, and the step below
    // then shows frame 2.
    currentFrameIndex = count - 1;
  }
  if (StepDown(currentFrameIndex) < 0) {
    if (!animation->LoopMode) {
      OnPlayCompleted();
      return;
    }
    // Only a clip of one frame gets here while looping; it goes on showing that frame.
    currentFrameIndex = 0;
  }
  if (currentFrameIndex == 0 && animation->LoopMode) isForward = true;
  SetTargetFrameData(currentFrameIndex);
}

void Animation2D::SetTargetFrameData(int frameIndex) {
  // Handlers may stop the clip or play another: this write keeps to its own.
  const Ref<ClipData> clip = animation;
  // Recorded before any handler runs, so that a SetFlip from a handler redraws this frame and not
  // the one before.
  lastSetFrameIndex = frameIndex;
  if (syncer && clip) syncer->SyncFrame(*clip, frameIndex, AdjustBorder, flip);
  // The frame is on the target before the handlers hear of it. With no clip playing, OnFrameSync
  // gets a null clip and no clip events fire.
  if (!OnFrameSync.IsEmpty()) Guarded([&] { OnFrameSync(clip, frameIndex); });
  if (clip && !OnEvent.IsEmpty()) FireEvents(*clip, frameIndex);
}

// Several events on one frame fire in list order.
void Animation2D::FireEvents(const ClipData& clip, int frameIndex) {
  // Each write walks the clip's own list, so that a nested write neither repeats nor loses any.
  for (size_t i = 0; i < clip.Events.size(); ++i) {
    if (clip.Events[i].Index != frameIndex) continue;
    // A copy, so the handler keeps a valid event even if it changes the clip's list.
    const AnimationClipEventData event = clip.Events[i];
    Guarded([&] { OnEvent(event); });
  }
}

// Runs when a clip without a loop has reached its end. It writes no frame, so the target stays on
// the last one, and it leaves the same cleared clip and syncer as Stop.
void Animation2D::OnPlayCompleted() {
  isPlaying_ = false;
  Unregister();
  RecycleSyncer();
  animation = nullptr;
  lastSetFrameIndex = -1;
}

// Null for an index outside the list.
Ref<ClipData> Animation2D::At(int index) const {
  return index >= 0 && index < GetCount() ? animations[index] : nullptr;
}

// The first clip of that name wins; empty entries are passed over.
Ref<ClipData> Animation2D::GetClip(std::string_view name) const {
  for (const Ref<ClipData>& clip : animations) {
    if (clip && clip->GetName() == name) return clip;
  }
  return nullptr;
}

// Null is ignored, but a clip already listed is added again. Removal takes out one entry at a
// time, so adds and removes balance.
void Animation2D::AddClip(const Ref<ClipData>& clip) {
  if (clip) animations.push_back(clip);
}

void Animation2D::AddClips(const std::vector<Ref<ClipData>>& clips) {
  for (const Ref<ClipData>& clip : clips) AddClip(clip);
}

// A clip that is not listed is left alone, even if it is the one playing.
void Animation2D::RemoveClip(const Ref<ClipData>& clip) {
  if (!clip) return;
  const auto found = std::ranges::find(animations, clip);
  if (found == animations.end()) return;
  animations.erase(found);
  if (clip == animation) Stop();
}

// Searches from the back, so of two clips with the same name the later one goes, while GetClip
// finds the earlier. Empty entries met on the way are dropped.
void Animation2D::RemoveClip(std::string_view animName) {
  for (size_t i = animations.size(); i-- > 0;) {
    // A strong reference, since the clip is still compared with the playing one after its entry
    // has been erased.
    const Ref<ClipData> clip = animations[i];
    if (!clip) {
      animations.erase(animations.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (clip->GetName() != animName) continue;
    animations.erase(animations.begin() + static_cast<ptrdiff_t>(i));
    if (clip == animation) Stop();
    return;
  }
}

void Animation2D::RemoveClips(const std::vector<Ref<ClipData>>& clips) {
  for (const Ref<ClipData>& clip : clips) RemoveClip(clip);
}

void Animation2D::RemoveClips(const std::vector<std::string>& names) {
  for (const std::string& name : names) RemoveClip(std::string_view(name));
}

void Animation2D::AddPackage(const Ref<ClipPackage>& package) {
  if (!package) return;
  packages.push_back(package);
  for (const Ref<ClipData>& clip : std::vector(package->clips)) AddClip(clip);
}

// The clips are taken out even if the package itself is not listed. Only one entry per clip goes,
// so a clip that was also added by other means stays available by name.
void Animation2D::RemovePackage(const Ref<ClipPackage>& package) {
  if (!package) return;
  if (const auto found = std::ranges::find(packages, package); found != packages.end()) {
    packages.erase(found);
  }
  const std::vector<Ref<ClipData>> clips = package->clips;
  for (size_t i = clips.size(); i-- > 0;) RemoveClip(clips[i]);
}

void Animation2D::RemoveAllPackage() {
  // Works on copies, because removing a clip can stop the animation and the lists are not to shift
  // under the loops.
  const std::vector<Ref<ClipPackage>> all = packages;
  for (size_t p = all.size(); p-- > 0;) {
    if (!all[p]) continue;
    const std::vector<Ref<ClipData>> clips = all[p]->clips;
    for (size_t i = clips.size(); i-- > 0;) RemoveClip(clips[i]);
  }
  packages.clear();
}

// Stopping first means that the removals below find no playing clip. The last clear takes the
// clips that were added without a package.
void Animation2D::ClearAll() {
  Stop();
  RemoveAllPackage();
  animations.clear();
}

void Animation2D::Awake() {
  id = idCache++;
  // Start looks the preset clip up by name, so it must be in the list even if only the `animation`
  // field was set.
  if (animation && std::ranges::find(animations, animation) == animations.end()) {
    animations.push_back(animation);
  }
  for (const Ref<ClipPackage>& package : packages) {
    if (package) AddClips(package->clips);
  }
}

// Plays by name, so an earlier clip in the list with the same name is the one that starts.
void Animation2D::Start() {
  if (autoPlay && animation) Play(std::string_view(animation->GetName()));
}

// Disabling keeps the clip, the index and the time, so play goes on where it was. A paused
// animation gets its syncer back, so that frame or flip changes still show, but it stays
// unregistered until Resume.
void Animation2D::OnEnable() {
  if (!isPlaying_) return;
  if (!isPaused) Register();
  if (!syncer && animation) SpawnSyncer();
}

void Animation2D::OnDisable() {
  if (!isPlaying_) return;
  Unregister();
  RecycleSyncer();
}

// Stop has to come first: it takes the animation out of the manager and returns the syncer.
void Animation2D::OnDestroy() {
  Stop();
  target = nullptr;
}

// Says which syncer serves which target type. It has to be done before the first clip plays, as
// SpawnSyncer only logs an error for a type without a pool.
void AnimationManager::Awake() {
  StageSingleton::Awake();
  RegistSyncer<Material, MaterialSyncer>();
  RegistSyncer<MeshRenderer, RendererSyncer>();
  RegistSyncer<SpriteRenderer, SpriteRendererSyncer>();
  RegistSyncer<Image, ImageSyncer>();
  RegistSyncer<RawImage, RawImageSyncer>();
}

// A second registration is ignored, so an animation never steps twice in one pass. The slot is the
// index of the entry appended below.
void AnimationManager::AddAnimation(Animation2D& animation) {
  if (!slots_.try_emplace(animation.GetId(), animations.size()).second) return;
  animations.emplace_back(&animation);
}

void AnimationManager::RemoveAnimation(Animation2D& animation) {
  const auto found = slots_.find(animation.GetId());
  if (found == slots_.end()) return;
  // The entry is blanked rather than erased, so the indices in slots_ stay right for the others
  // and a running step does not skip anyone.
  Ref<Animation2D> leaving = std::exchange(animations[found->second], nullptr);
  slots_.erase(found);
  if (isStepping_) {
    // The leaving animation may be the one whose OnUpdate is running, and this may be the last
    // reference to it, so it is held until the step is over.
    leftDuringStep_.push_back(std::move(leaving));
  } else if (animations.size() > 2 * slots_.size() + 16) {
    Pack();
  }
}

// Drops the blanks, keeps the order and numbers the slots afresh. It moves entries, so it must not
// run while StepAll is walking the list.
void AnimationManager::Pack() {
  std::erase_if(animations, [](const Ref<Animation2D>& animation) { return !animation; });
  slots_.clear();
  for (size_t i = 0; i < animations.size(); ++i) slots_[animations[i]->GetId()] = i;
}

// Looks up the exact type; base types are not tried.
Ref<AnimtionSyncer> AnimationManager::SpawnSyncer(const Type& type) {
  const auto found = pools.find(&type);
  if (found == pools.end()) {
    Console::LogError(fmt::format("未找到属性同步器，类型为:{0}", type.Name()));
    return nullptr;
  }
  return found->second->Spawn();
}

// The syncer knows its own pool, so no type lookup is needed. One without a pool is left to its
// references.
void AnimationManager::Recycle(const Ref<AnimtionSyncer>& syncer) {
  if (syncer && syncer->pool) syncer->pool->Recycle(syncer);
}

void AnimationManager::StepAll(bool ignoringScale, float seconds) {
  // The list as it is now is what steps: those that come during the step wait for the next, and
  // those that leave are skipped from then on. The list is walked in place, without a copy, since
  // a large one costs its reads alone.
  isStepping_ = true;
  const size_t count = animations.size();
  for (size_t i = 0; i < count; ++i) {
    // Read by index on each pass, because a handler that registers an animation may make the
    // vector reallocate. The plain pointer stays good: if the animation leaves during its own
    // update, leftDuringStep_ still holds it.
    Animation2D* animation = animations[i] ? animations[i].Get() : nullptr;
    if (animation && animation->IgnoreSacle == ignoringScale && !animation->GetIsPaused()) {
      Guarded([&] { animation->OnUpdate(seconds); });
    }
  }
  // Cleared before the held references are released, so that a removal set off by that release
  // takes the ordinary path and does not add to the list being emptied.
  isStepping_ = false;
  leftDuringStep_.clear();
  if (animations.size() > 2 * slots_.size() + 16) Pack();
}

// IgnoreSacle decides which of the two passes steps an animation: this one by the frame's delta
// time, the one below by the fixed delta time.
void AnimationManager::Update() { StepAll(false, Time::DeltaTime()); }

void AnimationManager::FixedUpdate() { StepAll(true, Time::GetFixedDeltaTime()); }

void RandomPlayFirstFrameAnim2D::Awake() {
  if (animation2D) animation2D->OnPlayAnimation.Add(Bind(this, &Self::OnPlay));
}

// Binds the same object and method as Awake, which is how the handler to remove is matched.
void RandomPlayFirstFrameAnim2D::OnDestroy() {
  if (animation2D) animation2D->OnPlayAnimation.Remove(Bind(this, &Self::OnPlay));
}

// Play raises this event after it has shown the first frame, so the jump is not overwritten. Index
// 0 needs no call, as Play has already set it.
void RandomPlayFirstFrameAnim2D::OnPlay(const Ref<ClipData>& clip) {
  if (!animation2D || !clip) return;
  const int frame = engine::scalar::RandomRange(0, clip->GetFrameCount());
  if (frame != 0) animation2D->SetCurrentFrameIndex(frame);
}

// The aliases spell out signatures, because Play, RemoveClip and RemoveClips are overloaded and
// their addresses need a cast.
void Animation2D::Describe(TypeBuilder<Animation2D>& type) {
  using PlayByName = void (Self::*)(std::string_view);
  using PlayClip = void (Self::*)(const Ref<ClipData>&);
  using RemoveOne = void (Self::*)(const Ref<ClipData>&);
  using RemoveNamed = void (Self::*)(std::string_view);
  using RemoveMany = void (Self::*)(const std::vector<Ref<ClipData>>&);
  using RemoveNames = void (Self::*)(const std::vector<std::string>&);
  type.Field("animation", &Self::animation)
      .Field("target", &Self::target)
      .Field("autoPlay", &Self::autoPlay)
      .Field("IgnoreSacle", &Self::IgnoreSacle)
      .Field("Speed", &Self::Speed)
      .Field("AdjustBorder", &Self::AdjustBorder)
      .Field("flip", &Self::flip)
      .Field("animations", &Self::animations)
      .Field("packages", &Self::packages)
      .Field("OnPlayAnimation", &Self::OnPlayAnimation)
      .Field("OnFrameSync", &Self::OnFrameSync)
      .Field("OnEvent", &Self::OnEvent)
      .Property("IsPlaying", &Self::GetIsPlaying, &Self::SetIsPlaying)
      .Property("IsPaused", &Self::GetIsPaused, &Self::SetIsPaused)
      .Property("Flip", &Self::GetFlip, &Self::SetFlip)
      .Property("CurrentFrameIndex", &Self::GetCurrentFrameIndex, &Self::SetCurrentFrameIndex)
      .Property("lastSetFrameIndex", &Self::GetLastSetFrameIndex)
      .Property("id", &Self::GetId)
      .Property("AnimationManager", &Self::GetAnimationManager)
      .Property("Count", &Self::GetCount)
      .Method("Get", &Self::At)
      .Method("Get", &Self::GetClip)
      .Method("GetClip", &Self::GetClip)
      .Method("Play", static_cast<PlayByName>(&Self::Play))
      .Method("Play", static_cast<PlayClip>(&Self::Play))
      .Method("Stop", &Self::Stop)
      .Method("Pause", &Self::Pause)
      .Method("Resume", &Self::Resume)
      .Method("AddClip", &Self::AddClip)
      .Method("AddClips", &Self::AddClips)
      .Method("RemoveClip", static_cast<RemoveNamed>(&Self::RemoveClip))
      .Method("RemoveClip", static_cast<RemoveOne>(&Self::RemoveClip))
      .Method("RemoveClips", static_cast<RemoveMany>(&Self::RemoveClips))
      .Method("RemoveClips", static_cast<RemoveNames>(&Self::RemoveClips))
      .Method("AddPackage", &Self::AddPackage)
      .Method("RemovePackage", &Self::RemovePackage)
      .Method("RemoveAllPackage", &Self::RemoveAllPackage)
      .Method("ClearAll", &Self::ClearAll)
      .Method("OnUpdate", &Self::OnUpdate);
}

void AnimationManager::Describe(TypeBuilder<AnimationManager>& type) {
  DescribeSingleton(type);
  type.Method("AddAnimation", &Self::AddAnimation)
      .Method("RemoveAnimation", &Self::RemoveAnimation)
      .Method("Recycle", &Self::Recycle)
      .Property("AnimationCount", &Self::GetAnimationCount);
}

void RandomPlayFirstFrameAnim2D::Describe(TypeBuilder<RandomPlayFirstFrameAnim2D>& type) {
  type.Field("animation2D", &Self::animation2D);
}

}  // namespace ostrel::presentation::sprite
