#pragma once

#include <string>
#include <vector>

#include "engine/canvas/canvas_group.h"
#include "engine/canvas/graphic.h"
#include "engine/tween/tweens.h"
#include "ui/pictures/pictures.h"

namespace ostrel::presentation {

/// What a UI tween moves.
enum class UiTweenType {
  DoAnchorPos,
  DoScale,
  DoRotate,
  DoColor,
  DoFadeCanvasGroup,
  DoFadeGraphic,
  DoJumpAnchorPos,
  DoFillAmount,
};
OSTREL_ENUM(UiTweenType, "OstrelKit", DoAnchorPos, DoScale, DoRotate, DoColor, DoFadeCanvasGroup,
            DoFadeGraphic, DoJumpAnchorPos, DoFillAmount)

/// What a transform tween moves.
enum class TweenType { DoPos, DoWorldPos, DoAnchorPos, DoScale, DoRotate, DoLookAt, DoJumpPos };
OSTREL_ENUM(TweenType, "OstrelKit", DoPos, DoWorldPos, DoAnchorPos, DoScale, DoRotate, DoLookAt,
            DoJumpPos)

/// The settings that every designer tween shares, and how they reach a tween.
struct DesignerTweenSettings {
  Ease mEase = Ease::Linear;
  KeyedCurve mAnimationCurve = KeyedCurve::Linear(0, 0, 1, 1);
  bool mCustomCurve = false;
  float mDelayPlay = 0;
  float mDuration = 2;
  float mJumpPower = 0;
  int mNumJumps = 0;
  /// 1 plays once; 0 or less repeats for ever.
  int mNumLoops = 1;
  LoopType mLoopType = LoopType::Restart;

  /// The ease or the curve, the delay when above 0, and the loops when they are not 1.
  void ApplyTo(Tween& tween) const;
};

/// Tweens one property of a UI node, as a designer set it up.
class UiTween : public Behaviour, public DesignerTweenSettings {
  OSTREL_CLASS(UiTween, Behaviour, "OstrelKit")

 public:
  bool mAutoKill = false;
  bool mAutoOnPlay = false;
  Callback<void()> mOnFinish;
  Callback<void()> mOnUpDate;
  Callback<void()> mOnRewind;
  UiTweenType mUiTweenType = UiTweenType::DoAnchorPos;
  Weak<RectTransform> mRect;
  Weak<Graphic> mGraphic;
  Weak<CanvasGroup> mCanvasGroup;
  Weak<ui::OstrelImage> mImage;
  Vector3 mEndVector3;
  Color mEndColor = Color::White();
  float mEndAlpha = 0;
  float mEndFillAmount = 0;

  /// Builds the tween the first time; later it plays the one that there is forward.
  void Play();
  void PlayBackwards();
  void Pause();
  /// From the start again, delay included.
  void PlayAgain();
  /// Without completing.
  void Kill();
  void Rewind();
  const Ref<Tween>& GetTween() const { return mTween; }

 protected:
  void Start() override {
    if (mAutoOnPlay) Play();
  }

 private:
  Ref<Tween> Build() const;
  void Finished();
  void Updated();
  void Rewound();

  Ref<Tween> mTween;
};

/// Tweens one property of any node's transform. Its callbacks are looked up when they fire, so
/// they may be set after the tween is built.
class OstrelTween : public Behaviour, public DesignerTweenSettings {
  OSTREL_CLASS(OstrelTween, Behaviour, "OstrelKit")

 public:
  bool mAutoKill = false;
  bool mAutoOnPlay = false;
  Callback<void()> mOnFinish;
  Callback<void()> mOnUpDate;
  Callback<void()> mOnRewind;
  TweenType mUiTweenType = TweenType::DoPos;
  Weak<Transform> mTf;
  Vector3 mEndVector3;

  void Play();
  void PlayForward();
  void PlayBackwards();
  void Pause();
  void PlayAgain();
  // These two kill the tween that there is and build a new one, which plays at once.
  void SetEndValue(float x, float y, float z);
  void SetDelayPlay(float value);
  void Kill();
  void Rewind();
  /// The built tween keeps the duration that it had.
  float GetDuration() const { return mDuration; }
  void SetDuration(float seconds) { mDuration = seconds; }
  const Ref<Tween>& GetTween() const { return mTween; }

 protected:
  void Start() override {
    if (mAutoOnPlay) Play();
  }

 private:
  Ref<Tween> Build();
  void Replace();
  void Finished();
  void Updated();
  void Rewound();

  Ref<Tween> mTween;
};

/// One tween of a UiAnimation timeline, and the value that it started from.
struct UiTweenData {
  OSTREL_STRUCT(UiTweenData, "OstrelKit")

  using EntryCallback = Callback<void(const std::string&)>;

  std::string mId;
  UiTweenType mUiTweenType = UiTweenType::DoAnchorPos;
  Ease mEase = Ease::Linear;
  bool mCustomCurve = false;
  KeyedCurve mAnimationCurve;
  Weak<RectTransform> mRect;
  Weak<Graphic> mGraphic;
  Weak<CanvasGroup> mCanvasGroup;
  Weak<ui::OstrelImage> mImage;
  Vector3 mEndVector3;
  Vector3 mStartVector3;
  Quaternion mStartQuaternion;
  Color mEndColor;
  Color mStartColor;
  float mEndAlpha = 0;
  float mStartAlpha = 0;
  float mEndFillAmount = 0;
  float mStartFillAmount = 0;
  /// Seconds from the start of the timeline.
  float startTime = 0;
  float mDuration = 0;
  float mJumpPower = 0;
  int mNumJumps = 0;
  /// 0 or less is taken as 1 when the tween is built: an entry never repeats for ever.
  int mNumLoops = 0;
  LoopType mLoopType = LoopType::Restart;
  EntryCallback mOnFinish;
  EntryCallback mOnRewind;

  /// Captures the start value. The delay is what lies between `endTime` and the start.
  Ref<Tween> CreateTween(float endTime, EntryCallback onFinish, EntryCallback onRewind);
  /// Puts the property back to its captured start value.
  void Reset();
  float GetEndTime() const { return startTime + mDuration * static_cast<float>(mNumLoops); }

 private:
  Ref<Tween> Build();
};

/// A tween sequence of a UiAnimation, and where its last tween ends.
struct SequenceStruct {
  OSTREL_STRUCT(SequenceStruct, "OstrelKit")

  Ref<Sequence> sequence;
  float endTime = 0;
};

/// A small timeline of UI tweens, each at its own start time, packed into parallel sequences
/// that all last as long as the timeline.
class UiAnimation : public Behaviour {
  OSTREL_CLASS(UiAnimation, Behaviour, "OstrelKit")

 public:
  bool mAutoKill = false;
  bool mAutoOnPlay = false;
  int mNumLoops = 1;
  LoopType mLoopType = LoopType::Restart;
  float mTimeScale = 1;
  float mMaxTime = 0;
  std::vector<UiTweenData> tweens;
  /// Given to the entries when the timeline is built, and fixed from then on.
  UiTweenData::EntryCallback mOnFinish;
  Callback<void()> mOnAllFinish;
  Callback<void(float)> mOnUpDate;
  UiTweenData::EntryCallback mOnRewind;
  Callback<void()> mOnAllRewind;

  /// Builds the timeline once.
  void Init();
  // These do nothing before the timeline is built.
  void Play();
  void PlayBackwards();
  void Pause();
  void Kill();
  /// Every entry back to its start value, and from time 0 again.
  void PlayAgain();
  void SetTimeScale(float scale);
  void Goto(float to, bool andPlay);
  /// Counts only before the timeline is built.
  void SetMaxTime(float time) { mMaxTime = std::max(mMaxTime, time); }
  float GetMaxTime() const { return mMaxTime; }
  const std::vector<SequenceStruct>& GetSequences() const { return mSequences; }
  bool IsInit() const { return mBInit; }

 protected:
  void Awake() override { Init(); }
  void Start() override {
    if (mAutoOnPlay) Play();
  }

 private:
  void AddSequences(UiTweenData& entry);
  void AllFinished();
  void Updated();
  void AllRewound();
  template <class Action>
  void EachSequence(bool lastFirst, Action action);

  std::vector<SequenceStruct> mSequences;
  bool mBInit = false;
  Ref<Sequence> mSequence;
};

}  // namespace ostrel::presentation
