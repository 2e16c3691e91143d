#pragma once

#include <string>
#include <vector>

#include "base/ordered_map.h"
#include "engine/animation/animation_clip.h"
#include "engine/assets/asset.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "presentation/ui_animation/ui_animation_base.h"
#include "ui/list/list_view.h"

namespace ostrel::presentation::ui_animation {

// clang-format off
enum class UiTweenkitType {
  LocalMoveTo, LocalMoveBy, LocalScaleTo, LocalScaleBy, LocalRotateTo, LocalRotateBy, TintTo,
  TintBy, FadeTo, FadeBy, JumpTo, JumpBy, FillAmountTo, FillAmountBy,
};
OSTREL_ENUM(UiTweenkitType, "UiAnimation", LocalMoveTo, LocalMoveBy, LocalScaleTo, LocalScaleBy,
            LocalRotateTo, LocalRotateBy, TintTo, TintBy, FadeTo, FadeBy, JumpTo, JumpBy,
            FillAmountTo, FillAmountBy)
// clang-format on

/// The settings of one tween that a tween controller plays on each node.
struct UiTweenkitData {
  OSTREL_STRUCT(UiTweenkitData, "UiAnimation")

  UiTweenkitType _uiTweenType = UiTweenkitType::LocalMoveTo;
  Ease _ease = Ease::Linear;
  bool _customCurve = false;
  KeyedCurve _animationCurve = KeyedCurve::Linear(0, 0, 1, 1);
  /// Runs from the end value back to the current one.
  bool _isRevert = false;
  float _delay = 0;
  float _duration = 2;
  /// Below 1 loops for ever.
  int _numLoops = 1;
  LoopType _loopType = LoopType::Restart;
  Vector3 _endVector3;
  Color _endColor = Color::White();
  float _endAlpha = 0;
  float _endFillAmount = 0;
  float _jumpPower = 0;
  int _numJumps = 1;
};

/// A stored list of tween settings.
class UiTweenkitAsset final : public DataAsset {
  OSTREL_CLASS(UiTweenkitAsset, DataAsset, "UiAnimation")

 public:
  std::vector<UiTweenkitData> datas;
};

/// Plays its settings as a tween on a node.
class UiTweenkit final : public DataAsset {
  OSTREL_CLASS(UiTweenkit, DataAsset, "UiAnimation")

 public:
  UiTweenkit() = default;
  explicit UiTweenkit(UiTweenkitData data) : mData(std::move(data)) {}

  UiTweenkitData mData;

  /// None for a type that builds nothing; `endAction` runs at the tween's end.
  Ref<Tween> Play(Transform& node, Callback<void()> endAction) const;

 private:
  Ref<Tween> Build(Transform& node) const;
};

/// Plays every one of its tweens on each node; a node has ended when all of them have.
class UiTweenkitController final : public UiAnimationBase {
  OSTREL_CLASS(UiTweenkitController, UiAnimationBase, "UiAnimation")

 public:
  /// Nodes whose position lies off the screen do not play.
  bool _ignoreScreenOut = false;
  std::vector<Ref<UiTweenkit>> _animations;

  bool IsCanPlay(Transform* node) override;
  /// Puts its tweens that end at their end values, and ends them all without their end actions,
  /// so that a replay starts from where the nodes belong.
  void Stop() override;

 protected:
  void Awake() override;
  void PlayAnimation(Transform& node, Callback<void()> end) override;

 private:
  Rect mScreenRect;
  Weak<Camera> mCamera;
  std::vector<Ref<Tween>> mTweens;
};

/// Plays one clip with the legacy animation player on each node.
class UiTimeLineController final : public UiAnimationBase {
  OSTREL_CLASS(UiTimeLineController, UiAnimationBase, "UiAnimation")

 public:
  bool _isRendererInvisibleObjPlay = true;
  Ref<AnimationClip> _animationClip;

  void Play() override;
  using UiAnimationBase::AddNode;
  void AddNode(Transform* node, int childDeep) override;
  /// Leaves each node in the clip's last pose.
  void Stop() override;

 protected:
  void Awake() override;
  void PlayAnimation(Transform& node, Callback<void()> end) override;
};

/// Staged animations by name, for the scripts.
class UiAnimationDirector final : public Behaviour {
  OSTREL_CLASS(UiAnimationDirector, Behaviour, "UiAnimation")

 public:
  struct UiAnimationClip {
    OSTREL_STRUCT(UiAnimationClip, "UiAnimation.UiAnimationDirector")

    std::string name;
    Weak<UiAnimationBase> _animation;
  };

  std::vector<UiAnimationClip> _clips;

  /// An absent name does nothing. A given end callback replaces the animation's.
  void Play(const std::string& aniName, UiAnimationBase::OnPlayEndFunc endFunc);
  void Stop(const std::string& aniName);
  void StopAll();

 protected:
  /// Two clips of one name are an error.
  void Awake() override;
  void OnDestroy() override;

 private:
  OrderedMap<std::string, Weak<UiAnimationBase>> _animationDict;
};

}  // namespace ostrel::presentation::ui_animation

namespace ostrel::presentation::ui_animation {

/// Replays a staged animation on the shown rows of a list view when the list refills.
class UiAnimationHelperForLoopList final : public UiAnimationTimerBehaviour {
  OSTREL_CLASS(UiAnimationHelperForLoopList, UiAnimationTimerBehaviour, "UiAnimation")

 public:
  Weak<UiAnimationBase> _animation;
  Weak<ui::LoopListView> _listView;
  bool _isPlayOnLoopListRefresh = true;

  /// On the rows that the list shows; nothing when it shows none.
  void Play();
  void OnLoopListInitBefore(const std::vector<Value>& args);
  void OnLoopListInit(const std::vector<Value>& args);
  bool GetIsPlayed() const { return mIsPlayed; }

 protected:
  void Awake() override;

 private:
  bool mIsPlayed = false;
};

}  // namespace ostrel::presentation::ui_animation
