/*
 * Runs one animation on each of a set of UI nodes, all at once or in timed batches, while the
 * target's layout components are switched off. Play leads, at once or after a delay, to ReadyPlay,
 * which collects the nodes, saves and disables the layout, and hides the nodes that wait.
 * PlayBatch, driven by a repeating timer, then reveals and starts them in list order. When the
 * last node's animation reports its end, OnPlayEnd restores the layout and tells the listener;
 * Stop leaves early and silently. Awake must run before Play, and a subclass supplies
 * PlayAnimation. The timer base class records timer names so that timers can be ended together.
 */
#include "presentation/ui_animation/ui_animation_base.h"

#include <fmt/core.h>

#include <algorithm>
#include <memory>

#include "core/timers/timer_manager.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/layout_group.h"
#include "engine/scene/console.h"
#include "engine/scene/stage_node.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation::ui_animation {

const Vector3 UiAnimationBase::OUT_POS{9999, 9999, 0};

// UiAnimationTimerBehaviour

void UiAnimationTimerBehaviour::AddTimer(const std::string& timerName, float delta,
                                         Callback<void()> callback, bool bTimeScale) {
  mTimerList.push_back(timerName);
  TimerManager::AddTimer(timerName, delta, bTimeScale,
                         [callback = std::move(callback)](OstrelTimer&) {
                           // The local copy keeps the callback alive even if the call removes this
                           // timer and its lambda with it.
                           if (auto call = callback) call();
                         });
}

void UiAnimationTimerBehaviour::DelayRun(float time, Callback<void()> action, bool bTimeScale) {
  // The name is known only once the timer exists, and the timer needs it when it fires.
  const auto name = std::make_shared<std::string>();
  // The timer can outlive the component, so the list is touched only through a weak pointer. The
  // action runs either way and must guard its own object, as a callback made with Bind does.
  const Weak<UiAnimationTimerBehaviour> self = this;
  const OptionalText made = TimerManager::DelayTimer(
      time,
      [self, name, action = std::move(action)] {
        // The name goes before the action runs, so an action that clears the timers no longer
        // finds the one that has just fired.
        if (self) {
          auto& list = self->mTimerList;
          if (const auto found = std::ranges::find(list, *name); found != list.end()) {
            list.erase(found);
          }
        }
        if (auto call = action) call();
      },
      bTimeScale);
  if (!made) return;
  *name = std::string(*made);
  mTimerList.push_back(*name);
}

void UiAnimationTimerBehaviour::RemoveTimer(const std::string& timerName) {
  if (const auto found = std::ranges::find(mTimerList, timerName); found != mTimerList.end()) {
    mTimerList.erase(found);
  }
  TimerManager::RemoveTimer(timerName);
}

void UiAnimationTimerBehaviour::ClearTimerList() {
  // Goes over a copy, so the loop stays valid if ending a timer changes the list.
  for (const std::string& name : std::vector(mTimerList)) TimerManager::RemoveTimer(name);
}

// UiAnimationBase

void UiAnimationBase::Awake() {
  if (_target.IsEmpty()) _target = GetTransform();
  // Also serves as the sign that Awake has run, which Play tests, and as the name of the batch
  // timer.
  mHashCodeStr = std::to_string(GetInstanceID());
}

void UiAnimationBase::Start() {
  if (_isPlayOnStart && !mPlayed) Play();
}

bool UiAnimationBase::IsCanPlay(Transform* node) {
  return node && node->GetNode()->GetActiveSelf();
}

void UiAnimationBase::AddNode(Transform* node, int childDeep) {
  // Follows first children only. With childDeep 2 and a first child that has no children, level 0
  // moves to that child, level 1 stops there, and the child is added. An inactive node on the way
  // adds nothing.
  for (int level = 0; level < childDeep; ++level) {
    if (!IsCanPlay(node)) break;
    // A node without children ends the descent where it is.
    if (node->GetChildCount() == 0) break;
    node = node->GetChild(0).Get();
  }
  if (!IsCanPlay(node)) return;
  // The list is kept between plays and InitNodes runs for each, so without this test a node would
  // be listed again.
  if (std::ranges::find(mNodes, node) == mNodes.end()) mNodes.emplace_back(node);
}

void UiAnimationBase::ClearAllNode() {
  mNodes.clear();
  mOriginalPos.clear();
}

void UiAnimationBase::Play() {
  if (mHashCodeStr.empty()) {
    Console::LogError(fmt::format("UI动画控制器：{0}, 运行时才能播放", GetNode()->GetName()));
    return;
  }
  if (mIsPlaying) return;
  // mIsPlaying is still false during the delay, so ReadyPlay has to test it again.
  if (_delay > 0) {
    DelayRun(_delay, Bind(this, &Self::ReadyPlay), false);
  } else {
    ReadyPlay();
  }
}

void UiAnimationBase::PlayOnce() {
  if (!mPlayed) Play();
}

void UiAnimationBase::InitNodes() {
  // Target only adds the target itself, at depth 0. Both flags add the target and then its
  // children, and children only skips the target. With neither, the nodes must already have been
  // put in by AddNode.
  if (_isTargetPlay) {
    AddNode(_target.Get(), 0);
    if (!_isChildPlay) return;
  }
  if (!_isTargetPlay && !_isChildPlay) {
    if (mNodes.empty()) {
      Console::LogError(fmt::format("UI动画控制器：{0}, 未设置播放物体", GetNode()->GetName()));
    }
    return;
  }
  if (!_target) return;
  const auto children = _target->ChildNodes();
  // AddNode can be overridden, so the loop holds its own references to the children.
  for (const Ref<StageNode>& child :
       std::vector<Ref<StageNode>>(children.begin(), children.end())) {
    AddNode(child->GetTransform().Get());
  }
}

void UiAnimationBase::ReadyPlay() {
  // Two plays asked for during the delay reach this twice; the second would save the layout
  // that the first switched off.
  if (mIsPlaying) return;
  InitNodes();
  // With nothing to play, mPlayed stays false, and PlayOnce can still try later.
  if (mNodes.empty()) return;
  mPlayed = true;
  mIsPlaying = true;
  // Comes before hiding, since an active layout group could move the nodes again.
  SwitchOffLayout();
  if (_interval <= 0) {
    for (size_t i = 0; i < mNodes.size(); ++i) PlayNode(i);
    return;
  }
  for (const Weak<Transform>& node : std::vector(mNodes)) {
    if (node) Hide(*node);
  }
  // Added before the first batch, because that batch may cover every node and then has to find the
  // timer to remove it.
  AddTimer(mHashCodeStr, _interval, Bind(this, &Self::PlayBatch), false);
  PlayBatch();
}

void UiAnimationBase::SwitchOffLayout() {
  const Weak<LayoutGroup> group =
      _target ? _target->GetNode()->GetComponent<LayoutGroup>() : nullptr;
  if (!group) {
    mLayoutState = false;
    return;
  }
  // The old state is kept so that RestoreLayout does not enable a group that was already off.
  mLayoutState = group->GetEnabled();
  if (!mLayoutState) return;
  const Weak<ContentSizeFitter> fitter = _target->GetNode()->GetComponent<ContentSizeFitter>();
  mSizeFitterState = fitter && fitter->GetEnabled();
  if (fitter) fitter->SetEnabled(false);
  group->SetEnabled(false);
}

void UiAnimationBase::RestoreLayout() {
  if (!_target) return;
  const Weak<StageNode> node = _target->GetNode();
  if (mLayoutState) {
    if (const Weak<LayoutGroup> group = node->GetComponent<LayoutGroup>()) group->SetEnabled(true);
  }
  if (mSizeFitterState) {
    if (const Weak<ContentSizeFitter> fitter = node->GetComponent<ContentSizeFitter>()) {
      fitter->SetEnabled(true);
    }
  }
}

void UiAnimationBase::Hide(Transform& node) {
  switch (_intervalHideType) {
    case HideType::None:
      break;
    case HideType::OutScreen:
      // The first saved position stays until ClearAllNode, so hiding a node that is already parked
      // cannot record OUT_POS as its home.
      mOriginalPos.try_emplace(node.GetNode()->GetInstanceID(), node.GetLocalPosition());
      node.SetLocalPosition(OUT_POS);
      break;
    case HideType::Active:
      node.GetNode()->SetActive(false);
      break;
  }
}

void UiAnimationBase::Reveal(Transform& node) {
  switch (_intervalHideType) {
    case HideType::None:
      break;
    case HideType::OutScreen:
      // A node that was never parked has no entry and stays where it is. The entry is not erased,
      // so a later reveal puts the node back at the same place.
      if (const auto saved = mOriginalPos.find(node.GetNode()->GetInstanceID());
          saved != mOriginalPos.end()) {
        node.SetLocalPosition(saved->second);
      }
      break;
    case HideType::Active:
      node.GetNode()->SetActive(true);
      break;
  }
}

void UiAnimationBase::RevealAll() {
  for (const Weak<Transform>& node : std::vector(mNodes)) {
    if (node) Reveal(*node);
  }
}

// Plays the nodes from mIndex up to mIndex + range. With 5 nodes and a range of 2, the calls play
// 0-1, 2-3 and 4; the third raises mIndex to 6, which is past the end, so the index returns to 0
// and the timer is removed.
void UiAnimationBase::PlayBatch() {
  const int range = std::max(_range, 1);
  const auto count = static_cast<int>(mNodes.size());
  const int end = std::clamp(mIndex + range, 0, count);
  // The size is read again each time, since the animation code called from here may change mNodes.
  for (int i = mIndex; i < end && i < static_cast<int>(mNodes.size()); ++i) {
    const Weak<Transform> node = mNodes[i];
    if (!node) continue;
    // Under HideType::Active a waiting node is inactive by design, so only the other modes can
    // take inactive to mean skip.
    if (_intervalHideType != HideType::Active && !node->GetNode()->GetActiveSelf()) continue;
    Reveal(*node);
    PlayNode(static_cast<size_t>(i));
  }
  mIndex += range;
  if (mIndex >= static_cast<int>(mNodes.size())) {
    mIndex = 0;
    RemoveTimer(mHashCodeStr);
  }
}

void UiAnimationBase::PlayNode(size_t index) {
  if (index >= mNodes.size() || !mNodes[index]) return;
  // An animation may finish after this component is gone.
  const Weak<UiAnimationBase> self = this;
  PlayAnimation(*mNodes[index], [self, index] {
    if (self) self->OnNodeEnd(index);
  });
}

void UiAnimationBase::OnNodeEnd(size_t index) {
  // The node at the last index ends the play, even if earlier ones are still moving. An end that
  // arrives when nothing is playing is ignored.
  if (mIsPlaying && index + 1 >= mNodes.size()) OnPlayEnd();
}

void UiAnimationBase::OnPlayEnd() {
  // Cleared before the listener is called, so the listener can start the next play at once.
  mIsPlaying = false;
  RestoreLayout();
  if (auto call = mOnPlayEndFunc) call(GetInstanceID());
}

// Does not run the end callback, so a play that reaches this version counts as running until Stop.
void UiAnimationBase::PlayAnimation(Transform&, Callback<void()>) {
  Console::LogError("播放失败，需要子类重写");
}

void UiAnimationBase::Stop() {
  if (!mIsPlaying) return;
  mIndex = 0;
  // Ends the timers but keeps their names; the next line also drops the batch timer's name.
  // Animations already started are left to the subclass, as no handle to them is held here.
  ClearTimerList();
  RemoveTimer(mHashCodeStr);
  RevealAll();
  mIsPlaying = false;
  RestoreLayout();
}

void UiAnimationBase::OnDestroy() {
  ClearTimerList();
  // Needs both the node list and the saved positions, so it must come before ClearAllNode.
  RevealAll();
  ClearAllNode();
  if (mIsPlaying) RestoreLayout();
  // The batch timer went with the list; only its name is left to drop.
  std::erase(mTimerList, mHashCodeStr);
  mOnPlayEndFunc = nullptr;
}

void UiAnimationTimerBehaviour::Describe(TypeBuilder<UiAnimationTimerBehaviour>& type) {
  type.Field("mTimerList", &Self::mTimerList)
      .Method("AddTimer", &Self::AddTimer)
      .Method("DelayRun", &Self::DelayRun)
      .Method("RemoveTimer", &Self::RemoveTimer)
      .Method("ClearTimerList", &Self::ClearTimerList);
}

void UiAnimationBase::Describe(TypeBuilder<UiAnimationBase>& type) {
  using AddOne = void (Self::*)(Transform*);
  using AddDeep = void (Self::*)(Transform*, int);
  // AddNode is overloaded, so the casts below choose which version each entry registers.
  type.StaticProperty("OUT_POS", [] { return OUT_POS; })
      .Field("mNodes", &Self::mNodes)
      .Field("_target", &Self::_target)
      .Field("_isTargetPlay", &Self::_isTargetPlay)
      .Field("_isChildPlay", &Self::_isChildPlay)
      .Field("_childDeep", &Self::_childDeep)
      .Field("_delay", &Self::_delay)
      .Field("_interval", &Self::_interval)
      .Field("_intervalHideType", &Self::_intervalHideType)
      .Field("_range", &Self::_range)
      .Field("_isPlayOnStart", &Self::_isPlayOnStart)
      .Property("IsPlaying", &Self::GetIsPlaying)
      .Property("mPlayed", &Self::GetPlayed)
      .Property("mHashCodeStr", &Self::GetHashCodeStr)
      .Method("IsCanPlay", &Self::IsCanPlay)
      .Method("AddNode", static_cast<AddOne>(&Self::AddNode))
      .Method("AddNode", static_cast<AddDeep>(&Self::AddNode))
      .Method("Play", &Self::Play)
      .Method("PlayOnce", &Self::PlayOnce)
      .Method("Stop", &Self::Stop)
      .Method("ClearAllNode", &Self::ClearAllNode)
      .Method("SetPlayEndFunc", &Self::SetPlayEndFunc);
}

}  // namespace ostrel::presentation::ui_animation
