/*
 * Plays designer-made animations on UI nodes, either as tweens or as a legacy clip, and starts and
 * stops them by name or when a list refills. Both controllers plug into UiAnimationBase: they
 * override PlayAnimation, which gets one node and an end callback, and their Stop brings nodes to
 * an end state before a replay. UiTweenkit turns its settings into a tween, and the tween
 * controller counts those tweens down to decide when a node has ended. The director and the loop
 * list helper only drive other animations through the base interface. The Describe functions list
 * what reflection sees of each type.
 */
#include "presentation/ui_animation/controllers.h"

#include <fmt/core.h>

#include <cmath>
#include <memory>

#include "engine/animation/animation.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/image.h"
#include "engine/device/screen.h"
#include "engine/scene/console.h"
#include "engine/scene/stage_node.h"
#include "engine/tween/tweens.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation::ui_animation {
namespace {

/// Euler angles in 0..360.
Vector3 Positive(Vector3 angles) {
  const auto wrap = [](float angle) {
    // fmod keeps the sign of its input, so negative results need a full turn added: -90 gives 270,
    // while 725 gives 5.
    const float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0 ? wrapped + 360 : wrapped;
  };
  return {wrap(angles.x), wrap(angles.y), wrap(angles.z)};
}

/// Tweens a value from `from` to `to`; reverted, it shows `to` first and tweens back to `from`.
template <class Value, class Set, class Make>
Ref<Tween> ToOrBack(bool revert, Value from, Value to, Set set, Make make) {
  // The caller reads `from` before this call, so the value survives the jump below. With position
  // 100, an offset of 30 and revert on, `from` is 100 and `to` is 130: the node shows 130 and
  // tweens back to 100.
  if (!revert) return make(to);
  set(to);
  // The value is set while building, before Play adds the delay, so a reverted node already shows
  // its end value while the delay runs.
  return make(from);
}

}  // namespace

// UiTweenkit

Ref<Tween> UiTweenkit::Build(Transform& node) const {
  const UiTweenkitData& d = mData;
  const float seconds = d._duration;
  const bool revert = d._isRevert;
  const Vector3 position = node.GetLocalPosition();
  // These lambdas capture locals by reference. That holds because ToOrBack calls them before Build
  // returns; none may be stored in the tween.
  const auto place = [&](Vector3 to) { node.SetLocalPosition(to); };
  switch (d._uiTweenType) {
    case UiTweenkitType::LocalMoveTo:
    case UiTweenkitType::LocalMoveBy: {
      const bool by = d._uiTweenType == UiTweenkitType::LocalMoveBy;
      return ToOrBack(revert, position, by ? position + d._endVector3 : d._endVector3, place,
                      [&](Vector3 to) { return Tweens::LocalMove(node, to, seconds); });
    }
    case UiTweenkitType::LocalScaleTo:
      return ToOrBack(
          revert, node.GetLocalScale(), d._endVector3, [&](Vector3 to) { node.SetLocalScale(to); },
          [&](Vector3 to) { return Tweens::Scale(node, to, seconds); });
    // Has no absolute target to hand to ToOrBack, so revert is written out: the offset is applied
    // at once and its opposite is tweened. Scale 1 with an offset of 0.5 shows 1.5, then runs by
    // -0.5.
    case UiTweenkitType::LocalScaleBy:
      if (!revert) return Tweens::ScaleBy(node, d._endVector3, seconds);
      node.SetLocalScale(node.GetLocalScale() + d._endVector3);
      return Tweens::ScaleBy(node, -d._endVector3, seconds);
    case UiTweenkitType::LocalRotateTo:
      // Only the current angles are wrapped; the designer's end angles are used as they are.
      // Reverted, the wrapped angles become the target, so a node at -90 is tweened to 270 by the
      // shortest way.
      return ToOrBack(
          revert, Positive(node.GetLocalEulerAngles()), d._endVector3,
          [&](Vector3 to) { node.SetLocalEulerAngles(to); },
          [&](Vector3 to) { return Tweens::LocalRotate(node, to, seconds, RotateMode::Shortest); });
    case UiTweenkitType::LocalRotateBy:
      if (!revert) return Tweens::RotateBy(node, d._endVector3, seconds);
      // Same scheme as the reverted scale offset: jump forward by the offset, then rotate by its
      // negative.
      node.SetLocalEulerAngles(Positive(node.GetLocalEulerAngles()) + d._endVector3);
      return Tweens::RotateBy(node, -d._endVector3, seconds);
    case UiTweenkitType::TintTo:
    case UiTweenkitType::TintBy: {
      // Building has a side effect here: a node without an Image gets one. The fade and fill cases
      // add their component in the same way.
      Image& image = *node.GetNode()->GetOrAddComponent<Image>();
      const Color current = image.GetColor();
      const bool by = d._uiTweenType == UiTweenkitType::TintBy;
      return ToOrBack(
          revert, current, by ? current + d._endColor : d._endColor,
          [&](Color to) { image.SetColor(to); },
          [&](Color to) { return Tweens::Tint(image, to, seconds); });
    }
    case UiTweenkitType::FadeTo:
    case UiTweenkitType::FadeBy: {
      CanvasGroup& group = *node.GetNode()->GetOrAddComponent<CanvasGroup>();
      const float current = group.GetAlpha();
      // Offsets may be negative: alpha 1 with an end alpha of -1 fades to 0.
      const bool by = d._uiTweenType == UiTweenkitType::FadeBy;
      return ToOrBack(
          revert, current, by ? current + d._endAlpha : d._endAlpha,
          [&](float to) { group.SetAlpha(to); },
          [&](float to) { return Tweens::Fade(group, to, seconds); });
    }
    case UiTweenkitType::JumpTo:
    case UiTweenkitType::JumpBy: {
      const bool by = d._uiTweenType == UiTweenkitType::JumpBy;
      return ToOrBack(revert, position, by ? position + d._endVector3 : d._endVector3, place,
                      [&](Vector3 to) {
                        return Tweens::LocalJump(node, to, d._jumpPower, d._numJumps, seconds);
                      });
    }
    case UiTweenkitType::FillAmountTo:
    case UiTweenkitType::FillAmountBy: {
      Image& image = *node.GetNode()->GetOrAddComponent<Image>();
      const float current = image.GetFillAmount();
      const bool by = d._uiTweenType == UiTweenkitType::FillAmountBy;
      return ToOrBack(
          revert, current, by ? current + d._endFillAmount : d._endFillAmount,
          [&](float to) { image.SetFillAmount(to); },
          [&](float to) { return Tweens::Fill(image, to, seconds); });
    }
  }
  // Reached only when the stored type matches no case; Play then returns null, and its caller must
  // check for that.
  return nullptr;
}

Ref<Tween> UiTweenkit::Play(Transform& node, Callback<void()> endAction) const {
  const Ref<Tween> tween = Build(node);
  if (!tween) return nullptr;
  tween->OnComplete(std::move(endAction));
  // The curve and the ease exclude each other; the custom curve wins when it is switched on.
  if (mData._customCurve) {
    tween->SetEase(mData._animationCurve);
  } else {
    tween->SetEase(mData._ease);
  }
  if (mData._delay > 0) tween->SetDelay(mData._delay);
  // A finished tween frees itself, which is why holders of the returned reference test IsActive
  // before using it.
  tween->SetAutoKill(true);
  // Counts below 1 become -1, the endless setting, so 0 and -3 both loop for ever and 3 plays
  // three times. An endless tween does not reach its end action by itself.
  if (mData._numLoops != 1)
    tween->SetLoops(mData._numLoops < 1 ? -1 : mData._numLoops, mData._loopType);
  tween->Play();
  return tween;
}

// UiTweenkitController

void UiTweenkitController::Awake() {
  UiAnimationBase::Awake();
  // Measured once; IsCanPlay compares against this stored size and camera.
  mScreenRect = {0, 0, static_cast<float>(Screen::GetWidth()),
                 static_cast<float>(Screen::GetHeight())};
  mCamera = Camera::GetCurrent();
}

bool UiTweenkitController::IsCanPlay(Transform* node) {
  // Only the node's position is tested, not its extent, and the borders count as inside: on a
  // screen 1920 wide, x = 1920 plays and 1921 does not. A null node skips the test and is left to
  // the base class.
  if (_ignoreScreenOut && node) {
    const Vector3 world = node->GetPosition();
    // On a canvas without a camera, world units are screen pixels.
    const Vector3 screen = mCamera ? mCamera->WorldToScreenPoint(world) : world;
    if (screen.x < mScreenRect.x || screen.x > mScreenRect.XMax() || screen.y < mScreenRect.y ||
        screen.y > mScreenRect.y + mScreenRect.height) {
      return false;
    }
  }
  return UiAnimationBase::IsCanPlay(node);
}

void UiTweenkitController::PlayAnimation(Transform& node, Callback<void()> end) {
  if (_animations.empty()) {
    Console::LogError(fmt::format("UI Tweenkit控制器：{0}, 未设置播放动画", GetNode()->GetName()));
    return;
  }
  // Runs once per node while mTweens is shared by all nodes, so it drops only the ended tweens and
  // leaves those of other nodes for Stop to find.
  std::erase_if(mTweens, [](const Ref<Tween>& tween) { return !tween->IsActive(); });
  // One counter per node, shared by the end actions of its tweens and kept alive by them after
  // this function returns. With three tweens it goes 3, 2, 1, 0, and the last to finish calls
  // `end`.
  const auto left = std::make_shared<size_t>(_animations.size());
  // Walks a copy, so a change to _animations during the loop cannot invalidate the iteration.
  for (const Ref<UiTweenkit>& kit : std::vector(_animations)) {
    if (!kit) continue;
    const Ref<Tween> tween = kit->Play(node, [left, end] {
      if (--*left == 0) {
        // Called through a local copy, which stays alive even if the call replaces or frees the
        // closure that holds `end`.
        if (auto call = end) call();
      }
    });
    if (tween) mTweens.push_back(tween);
  }
}

void UiTweenkitController::Stop() {
  UiAnimationBase::Stop();
  // Empties mTweens before touching any tween, so code that runs during the loop finds no
  // half-processed list.
  for (const Ref<Tween>& tween : std::exchange(mTweens, {})) {
    if (!tween->IsActive()) continue;
    // Must come before Complete, which would otherwise run the end action and count the node as
    // finished.
    tween->OnComplete(nullptr);
    // One that loops for ever has no end to go to.
    tween->Complete();
    tween->Kill(false);
  }
}

// UiTimeLineController

void UiTimeLineController::Awake() {
  UiAnimationBase::Awake();
  // The player component is the legacy one, so the clip is marked to match before anything plays.
  // The flag sits on the referenced clip, so other holders of that clip see the change.
  if (_animationClip && !_animationClip->legacy) _animationClip->legacy = true;
}

void UiTimeLineController::Play() {
  // PlayAnimation uses the clip without a check, so this test has to stand before the base class
  // starts any node.
  if (!_animationClip) {
    Console::LogError(fmt::format("UI TimeLine控制器：{0}, 未设置动画片断", GetNode()->GetName()));
    return;
  }
  UiAnimationBase::Play();
}

void UiTimeLineController::AddNode(Transform* node, int childDeep) {
  UiAnimationBase::AddNode(node, childDeep);
  if (!node) return;
  // At once, so that a player added in the same frame is not the one that is going.
  if (const Weak<Animation> player = node->GetNode()->GetComponent<Animation>()) {
    StageObject::DestroyImmediate(player);
  }
}

void UiTimeLineController::PlayAnimation(Transform& node, Callback<void()> end) {
  const Weak<Animation> player = node.GetNode()->GetOrAddComponent<Animation>();
  // With culling on, the pose may stop updating while the renderers are out of view, but the timer
  // below still runs for the full clip length.
  if (!_isRendererInvisibleObjPlay) player->cullingType = AnimationCullingType::BasedOnRenderers;
  // The clip is added, played and later stopped under its own name, so these uses have to agree.
  const std::string& name = _animationClip->GetName();
  player->AddClip(*_animationClip, name);
  player->Play(name);
  // The end comes from a timer, not from the player: a clip of 1.5 seconds ends after 1.6, which
  // leaves the last pose time to be shown. The player is held weakly because Stop or AddNode may
  // have destroyed it by then; `end` is called either way.
  DelayRun(
      _animationClip->GetLength() + 0.1f,
      [player, end = std::move(end)] {
        if (player) StageObject::DestroyImmediate(player);
        if (auto call = end) call();
      },
      false);
}

void UiTimeLineController::Stop() {
  if (!GetIsPlaying()) return;
  for (const Weak<Transform>& node : std::vector(mNodes)) {
    if (!node) continue;
    const Weak<Animation> player = node->GetNode()->GetComponent<Animation>();
    if (!player) continue;
    for (const Ref<AnimationState>& state : std::vector(player->States())) {
      if (!state->enabled) continue;
      // The order matters: move the state to its last moment, sample to write that pose to the
      // node, and only then disable it. The player is destroyed afterwards, so the pose has to be
      // applied before that.
      state->time = state->GetLength();
      player->Sample();
      state->enabled = false;
    }
    if (_animationClip) player->Stop(_animationClip->GetName());
    StageObject::DestroyImmediate(player);
  }
  UiAnimationBase::Stop();
}

// UiAnimationDirector

void UiAnimationDirector::Awake() {
  for (const UiAnimationClip& clip : _clips) {
    // The check comes before Set, so a repeated name raises an error instead of quietly replacing
    // the earlier animation.
    if (_animationDict.Contains(clip.name)) {
      Throw(ErrorKind::Argument,
            fmt::format("An item with the same key has already been added. Key: {}", clip.name));
    }
    _animationDict.Set(clip.name, clip._animation);
  }
}

void UiAnimationDirector::OnDestroy() {
  _animationDict.Clear();
  _clips.clear();
}

void UiAnimationDirector::Play(const std::string& aniName, UiAnimationBase::OnPlayEndFunc endFunc) {
  const Weak<UiAnimationBase>* found = _animationDict.Find(aniName);
  // Two separate cases: the name is unknown, or it is known but its animation has been destroyed
  // since.
  if (!found || !*found) return;
  // Copies the weak reference, so the calls below do not depend on a pointer into the dictionary,
  // which OnDestroy clears.
  const Weak<UiAnimationBase> animation = *found;
  // Without a new callback the one set earlier stays in place and runs again.
  if (endFunc) animation->SetPlayEndFunc(std::move(endFunc));
  animation->Play();
}

void UiAnimationDirector::Stop(const std::string& aniName) {
  const Weak<UiAnimationBase>* found = _animationDict.Find(aniName);
  if (found && *found) (*found)->Stop();
}

void UiAnimationDirector::StopAll() {
  // Gathers the references first, because a Stop may run code that changes the dictionary. Each
  // one is tested again before use, as an earlier Stop may have destroyed it.
  std::vector<Weak<UiAnimationBase>> all;
  for (const auto& [name, animation] : _animationDict) all.push_back(animation);
  for (const Weak<UiAnimationBase>& animation : all) {
    if (animation) animation->Stop();
  }
}

// Descriptions

void UiTweenkitData::Describe(TypeBuilder<UiTweenkitData>& type) {
  // The strings are the names that reflection knows the fields by, so renaming a member does not
  // rename its field, and a new setting needs a line here to be visible.
  type.Constructor<>()
      .Field("_uiTweenType", &Self::_uiTweenType)
      .Field("_ease", &Self::_ease)
      .Field("_customCurve", &Self::_customCurve)
      .Field("_animationCurve", &Self::_animationCurve)
      .Field("_isRevert", &Self::_isRevert)
      .Field("_delay", &Self::_delay)
      .Field("_duration", &Self::_duration)
      .Field("_numLoops", &Self::_numLoops)
      .Field("_loopType", &Self::_loopType)
      .Field("_endVector3", &Self::_endVector3)
      .Field("_endColor", &Self::_endColor)
      .Field("_endAlpha", &Self::_endAlpha)
      .Field("_endFillAmount", &Self::_endFillAmount)
      .Field("_jumpPower", &Self::_jumpPower)
      .Field("_numJumps", &Self::_numJumps);
}

void UiTweenkitAsset::Describe(TypeBuilder<UiTweenkitAsset>& type) {
  type.Constructor<>().Field("datas", &Self::datas);
}

void UiTweenkit::Describe(TypeBuilder<UiTweenkit>& type) {
  type.Constructor<>().Field("mData", &Self::mData).Method("Play", &Self::Play);
}

void UiTweenkitController::Describe(TypeBuilder<UiTweenkitController>& type) {
  // The screen rectangle, the camera and the running tweens are runtime state and stay out of the
  // description.
  type.Field("_ignoreScreenOut", &Self::_ignoreScreenOut).Field("_animations", &Self::_animations);
}

void UiTimeLineController::Describe(TypeBuilder<UiTimeLineController>& type) {
  type.Field("_isRendererInvisibleObjPlay", &Self::_isRendererInvisibleObjPlay)
      .Field("_animationClip", &Self::_animationClip);
}

void UiAnimationDirector::UiAnimationClip::Describe(TypeBuilder<UiAnimationClip>& type) {
  type.Constructor<>().Field("name", &Self::name).Field("_animation", &Self::_animation);
}

void UiAnimationDirector::Describe(TypeBuilder<UiAnimationDirector>& type) {
  // The dictionary is left out, since Awake builds it from _clips.
  type.Field("_clips", &Self::_clips)
      .Method("Play", &Self::Play)
      .Method("Stop", &Self::Stop)
      .Method("StopAll", &Self::StopAll);
}

}  // namespace ostrel::presentation::ui_animation

namespace ostrel::presentation::ui_animation {

void UiAnimationHelperForLoopList::Awake() {
  if (!_animation || !_listView) {
    Console::LogError(fmt::format("LoopList支持管理器，配置错误 {0}", GetNode()->GetName()));
    return;
  }
  // Overrides whatever the designer set on the animation, so that the nodes and the moment of play
  // come from this helper.
  _animation->_isTargetPlay = false;
  _animation->_isChildPlay = false;
  _animation->_isPlayOnStart = false;
  mIsPlayed = false;
}

void UiAnimationHelperForLoopList::Play() {
  if (!_animation || !_listView) return;
  const int count = _listView->GetShownItemCount();
  if (count <= 0) return;
  // The count is read again on each pass, so the loop ends early if adding a node makes the list
  // show fewer rows.
  for (int i = 0; i < count && i < _listView->GetShownItemCount(); ++i) {
    if (const Weak<ui::LoopListViewItem> item = _listView->GetShownItemByIndex(i)) {
      _animation->AddNode(item->GetTransform().Get());
    }
  }
  _animation->Play();
}

void UiAnimationHelperForLoopList::OnLoopListInitBefore(const std::vector<Value>&) {
  if (!_animation) return;
  // Stop comes first because a controller may walk its nodes to finish them, as
  // UiTimeLineController does; with the nodes cleared it would find none.
  _animation->Stop();
  _animation->ClearAllNode();
}

void UiAnimationHelperForLoopList::OnLoopListInit(const std::vector<Value>&) {
  // With refresh play off, only the first fill that shows rows plays. An empty fill leaves
  // mIsPlayed false, so the chance passes to the next one.
  if ((_isPlayOnLoopListRefresh || !mIsPlayed) && _listView && _listView->GetShownItemCount() > 0) {
    mIsPlayed = true;
    Play();
  }
}

void UiAnimationHelperForLoopList::Describe(TypeBuilder<UiAnimationHelperForLoopList>& type) {
  // mIsPlayed is described through its getter alone, as a property and not as a field.
  type.Field("_animation", &Self::_animation)
      .Field("_listView", &Self::_listView)
      .Field("_isPlayOnLoopListRefresh", &Self::_isPlayOnLoopListRefresh)
      .Property("mIsPlayed", &Self::GetIsPlayed)
      .Method("Play", &Self::Play)
      .Method("OnLoopListInitBefore", &Self::OnLoopListInitBefore)
      .Method("OnLoopListInit", &Self::OnLoopListInit);
}

}  // namespace ostrel::presentation::ui_animation
