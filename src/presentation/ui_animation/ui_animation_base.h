#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/behaviour.h"

namespace ostrel::presentation::ui_animation {

/// A component whose timers go when it does. Its timers run on the timer service.
class UiAnimationTimerBehaviour : public Behaviour {
  OSTREL_CLASS(UiAnimationTimerBehaviour, Behaviour, "UiAnimation")

 public:
  /// The names of the timers that it started.
  std::vector<std::string> mTimerList;

  void AddTimer(const std::string& timerName, float delta, Callback<void()> callback,
                bool bTimeScale);
  /// A one-shot timer, whose name leaves the list when it fires.
  void DelayRun(float time, Callback<void()> action, bool bTimeScale);
  void RemoveTimer(const std::string& timerName);
  /// Ends every listed timer, and keeps the names.
  void ClearTimerList();

 protected:
  void OnDestroy() override { ClearTimerList(); }
};

/// Plays one small animation on each of a set of UI nodes, all at once or in batches at an
/// interval, hiding the nodes that wait for their turn. A subclass gives the animation.
class UiAnimationBase : public UiAnimationTimerBehaviour {
  OSTREL_CLASS(UiAnimationBase, UiAnimationTimerBehaviour, "UiAnimation")

 public:
  /// How a waiting node is hidden: not at all, moved far off, or deactivated.
  enum class HideType { None, OutScreen, Active };
  OSTREL_NESTED_ENUM(HideType, "UiAnimation.UiAnimationBase", None, OutScreen, Active)

  using OnPlayEndFunc = Callback<void(int instanceId)>;

  /// Where a waiting node is parked, in local units.
  static const Vector3 OUT_POS;

  std::vector<Weak<Transform>> mNodes;
  /// Its own node when none is set.
  Weak<Transform> _target;
  bool _isTargetPlay = true;
  bool _isChildPlay = false;
  /// How far each child is followed down through first children.
  int _childDeep = 0;
  float _delay = 0;
  /// 0 or less plays every node at once.
  float _interval = 0.1f;
  HideType _intervalHideType = HideType::Active;
  /// Nodes a batch; below 1 counts as 1.
  int _range = 1;
  bool _isPlayOnStart = true;

  virtual bool IsCanPlay(Transform* node);
  void AddNode(Transform* node) { AddNode(node, _childDeep); }
  virtual void AddNode(Transform* node, int childDeep);
  virtual void Play();
  /// Only when it has never played.
  void PlayOnce();
  /// Ends a running play without the end callback, showing every node.
  virtual void Stop();
  void ClearAllNode();
  void SetPlayEndFunc(OnPlayEndFunc func) { mOnPlayEndFunc = std::move(func); }
  bool GetIsPlaying() const { return mIsPlaying; }
  bool GetPlayed() const { return mPlayed; }
  const std::string& GetHashCodeStr() const { return mHashCodeStr; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Runs `end` once the node's animation is over.
  virtual void PlayAnimation(Transform& node, Callback<void()> end);

 private:
  void ReadyPlay();
  void InitNodes();
  void SwitchOffLayout();
  void RestoreLayout();
  void Hide(Transform& node);
  void Reveal(Transform& node);
  void RevealAll();
  void PlayBatch();
  void PlayNode(size_t index);
  void OnNodeEnd(size_t index);
  void OnPlayEnd();

  bool mLayoutState = false;
  bool mSizeFitterState = false;
  int mIndex = 0;
  bool mPlayed = false;
  bool mIsPlaying = false;
  std::unordered_map<int, Vector3> mOriginalPos;
  std::string mHashCodeStr;
  OnPlayEndFunc mOnPlayEndFunc;
};

}  // namespace ostrel::presentation::ui_animation
