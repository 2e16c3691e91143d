/*
 * Builds tweens from settings that designers fill in, either one for each component or a whole
 * list laid out in time. UiTween and OstrelTween build their tween when it is first needed and
 * keep it in mTween, so that later calls steer the same one. UiAnimation must go through Init
 * before it can play: that sorts its UiTweenData entries by start time, spreads overlapping ones
 * over parallel sequences and pads these to one length. Its playback calls then go to all the
 * sequences alike. The components' own callbacks pass through small methods that read the field at
 * the moment of the call.
 */
#include "presentation/tween/designer_tweens.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

/// A tween of a target that is missing is logged, and none is built.
template <class Target>
Target* Need(const Weak<Target>& target, const char* what) {
  if (!target) Console::LogError(fmt::format("nothing to tween: the {} is missing", what));
  return target.Get();
}

/// Designers write 0 or less for ever; tweens take a negative count for that.
int TweenLoops(int loops) { return loops <= 0 ? -1 : loops; }

/// The UI tween of that type towards the end values, or none.
template <class Record>
Ref<Tween> BuildUiTween(const Record& record, UiTweenType type, float duration) {
  // Record is UiTween or UiTweenData, which name these fields alike. A case whose target is
  // missing leaves by its break, so the null at the end stands for that as well as for a type that
  // no case handles.
  switch (type) {
    case UiTweenType::DoAnchorPos:
      if (auto* rect = Need(record.mRect, "rect")) {
        return Tweens::AnchorMove3D(*rect, record.mEndVector3, duration);
      }
      break;
    case UiTweenType::DoScale:
      if (auto* rect = Need(record.mRect, "rect"))
        return Tweens::Scale(*rect, record.mEndVector3, duration);
      break;
    case UiTweenType::DoRotate:
      if (auto* rect = Need(record.mRect, "rect")) {
        return Tweens::LocalRotate(*rect, record.mEndVector3, duration, RotateMode::Shortest);
      }
      break;
    case UiTweenType::DoColor:
      if (auto* graphic = Need(record.mGraphic, "graphic")) {
        return Tweens::Tint(*graphic, record.mEndColor, duration);
      }
      break;
    case UiTweenType::DoFadeCanvasGroup:
      if (auto* group = Need(record.mCanvasGroup, "canvas group")) {
        return Tweens::Fade(*group, record.mEndAlpha, duration);
      }
      break;
    case UiTweenType::DoFadeGraphic:
      if (auto* graphic = Need(record.mGraphic, "graphic")) {
        return Tweens::Fade(*graphic, record.mEndAlpha, duration);
      }
      break;
    case UiTweenType::DoJumpAnchorPos:
      if (auto* rect = Need(record.mRect, "rect")) {
        return Tweens::LocalJump(*rect, record.mEndVector3, record.mJumpPower, record.mNumJumps,
                                 duration);
      }
      break;
    case UiTweenType::DoFillAmount:
      if (auto* image = Need(record.mImage, "image")) {
        return Tweens::Fill(*image, record.mEndFillAmount, duration);
      }
      break;
  }
  return nullptr;
}

// A custom curve takes the place of the named ease, which is then ignored.
void ApplyEase(Tween& tween, bool custom, const KeyedCurve& curve, Ease ease) {
  if (custom) {
    tween.SetEase(curve);
  } else {
    tween.SetEase(ease);
  }
}

}  // namespace

void DesignerTweenSettings::ApplyTo(Tween& tween) const {
  ApplyEase(tween, mCustomCurve, mAnimationCurve, mEase);
  // A delay of 0 or less is not passed on.
  if (mDelayPlay > 0) tween.SetDelay(mDelayPlay);
  // With a count of 1 nothing is set, so mLoopType has no effect. A count of 3 is passed as 3, and
  // 0 becomes -1.
  if (mNumLoops != 1) tween.SetLoops(TweenLoops(mNumLoops), mLoopType);
}

// UiTween

Ref<Tween> UiTween::Build() const { return BuildUiTween(*this, mUiTweenType, mDuration); }

// The first call builds the tween from the fields as they are then. Later calls only run that
// tween forward, so settings changed in between do not reach it.
void UiTween::Play() {
  if (mTween) {
    // One that its end disposed of stays disposed.
    mTween->PlayForward();
    return;
  }
  const Ref<Tween> tween = Build();
  // mTween stays empty after a failed build, so the next Play tries again.
  if (!tween) return;
  mTween = tween;
  // Only the callbacks that are set now are hooked; each calls the field as it is then.
  if (mOnFinish) tween->OnComplete(Bind(this, &Self::Finished));
  if (mOnRewind) tween->OnRewind(Bind(this, &Self::Rewound));
  if (mOnUpDate) tween->OnUpdate(Bind(this, &Self::Updated));
  ApplyTo(*tween);
  tween->SetAutoKill(mAutoKill);
  tween->Play();
}

void UiTween::PlayBackwards() {
  if (mTween) mTween->PlayBackwards();
}

void UiTween::Pause() {
  if (mTween && mTween->IsPlaying()) mTween->Pause();
}

// Unlike OstrelTween::PlayAgain, this builds nothing: before the first Play it has no effect.
void UiTween::PlayAgain() {
  if (!mTween) return;
  mTween->Rewind();
  mTween->PlayForward();
}

void UiTween::Kill() {
  // mTween is kept, so a later Play goes to this same tween and does not build another.
  if (mTween) mTween->Kill(false);
}

void UiTween::Rewind() {
  if (mTween) mTween->Rewind();
}

void UiTween::Finished() {
  // The call is made on a copy, so a handler may replace or clear mOnFinish while it runs. An
  // empty callback is passed over. Updated and Rewound work in the same way.
  if (auto call = mOnFinish) call();
}

void UiTween::Updated() {
  if (auto call = mOnUpDate) call();
}

void UiTween::Rewound() {
  if (auto call = mOnRewind) call();
}

// OstrelTween

Ref<Tween> OstrelTween::Build() {
  // Every type moves the same transform, so one test before the switch is enough.
  Transform* tf = Need(mTf, "transform");
  if (!tf) return nullptr;
  Ref<Tween> tween;
  switch (mUiTweenType) {
    case TweenType::DoPos:
      tween = Tweens::LocalMove(*tf, mEndVector3, mDuration);
      break;
    case TweenType::DoWorldPos:
      tween = Tweens::Move(*tf, mEndVector3, mDuration);
      break;
    case TweenType::DoAnchorPos:
      // Only a rectangle itself: nothing derived from one.
      if (&tf->GetType() == &TypeOf<RectTransform>()) {
        // The exact type test is what allows the static_cast. For another kind of transform tween
        // stays empty, and Build returns null without a log. The z of the end value is not used.
        tween = Tweens::AnchorMove(static_cast<RectTransform&>(*tf), {mEndVector3.x, mEndVector3.y},
                                   mDuration);
      }
      break;
    case TweenType::DoScale:
      tween = Tweens::Scale(*tf, mEndVector3, mDuration);
      break;
    case TweenType::DoRotate:
      // BuildUiTween asks for RotateMode::Shortest instead, so the same end angles can turn
      // differently in the two components.
      tween = Tweens::LocalRotate(*tf, mEndVector3, mDuration, RotateMode::Beyond360);
      break;
    case TweenType::DoLookAt:
      tween = Tweens::LookAt(*tf, mEndVector3, mDuration);
      break;
    case TweenType::DoJumpPos:
      tween = Tweens::LocalJump(*tf, mEndVector3, mJumpPower, mNumJumps, mDuration);
      break;
  }
  if (!tween) return nullptr;
  // All three are hooked whether or not a callback is set, so one that is assigned after the build
  // is still called. UiTween hooks only those present at its first Play.
  tween->OnComplete(Bind(this, &Self::Finished))
      .OnUpdate(Bind(this, &Self::Updated))
      .OnRewind(Bind(this, &Self::Rewound));
  ApplyTo(*tween);
  tween->SetAutoKill(mAutoKill);
  // Stored here and not by the caller: PlayAgain and Replace ignore the result of Build and rely
  // on mTween.
  mTween = tween;
  return tween;
}

void OstrelTween::Play() {
  if (mTween) {
    mTween->PlayForward();
  } else if (const Ref<Tween> tween = Build()) {
    tween->Play();
  }
}

// Unlike Play, this never builds a tween.
void OstrelTween::PlayForward() {
  if (mTween) mTween->PlayForward();
}

void OstrelTween::PlayBackwards() {
  if (mTween) mTween->PlayBackwards();
}

void OstrelTween::Pause() {
  if (mTween && mTween->IsPlaying()) mTween->Pause();
}

void OstrelTween::PlayAgain() {
  if (mTween) {
    mTween->Rewind();
  } else {
    Build();
  }
  // Tested again, because Build leaves mTween empty when it fails.
  if (mTween) mTween->Play();
}

void OstrelTween::Replace() {
  // Without this the old tween would go on moving the transform beside the new one.
  if (mTween) mTween->Kill(false);
  // Cleared before the build, so that a failed one does not leave the killed tween behind.
  mTween = nullptr;
  // A new tween plays at once.
  Build();
}

// A tween keeps the end value it was built with, so a new value needs a new tween. This also sets
// things moving when Play has never been called.
void OstrelTween::SetEndValue(float x, float y, float z) {
  mEndVector3 = {x, y, z};
  Replace();
}

// Rebuilds as SetEndValue does. Calling both in a row builds two tweens, and the second replaces
// the first.
void OstrelTween::SetDelayPlay(float value) {
  mDelayPlay = value;
  Replace();
}

void OstrelTween::Kill() {
  if (mTween) mTween->Kill(false);
}

void OstrelTween::Rewind() {
  if (mTween) mTween->Rewind();
}

void OstrelTween::Finished() {
  if (auto call = mOnFinish) call();
}

void OstrelTween::Updated() {
  if (auto call = mOnUpDate) call();
}

void OstrelTween::Rewound() {
  if (auto call = mOnRewind) call();
}

// UiTweenData

Ref<Tween> UiTweenData::Build() {
  // Records the present value of the target for Reset. Init builds all entries before anything
  // plays, so this is the state at Init and not at the entry's own start: if one entry scales a
  // rectangle from 1 to 2 and a later one from 2 to 3, both record 1.
  switch (mUiTweenType) {
    case UiTweenType::DoAnchorPos:
    case UiTweenType::DoJumpAnchorPos:
      if (mRect) mStartVector3 = mRect->GetAnchoredPosition3D();
      break;
    case UiTweenType::DoScale:
      if (mRect) mStartVector3 = mRect->GetLocalScale();
      break;
    case UiTweenType::DoRotate:
      if (mRect) mStartQuaternion = mRect->GetLocalRotation();
      break;
    case UiTweenType::DoColor:
    case UiTweenType::DoFadeGraphic:
      // A fade keeps the whole colour too, so Reset puts back its alpha along with the rest.
      if (mGraphic) mStartColor = mGraphic->GetColor();
      break;
    case UiTweenType::DoFadeCanvasGroup:
      if (mCanvasGroup) mStartAlpha = mCanvasGroup->GetAlpha();
      break;
    case UiTweenType::DoFillAmount:
      if (mImage) mStartFillAmount = mImage->GetFillAmount();
      break;
  }
  return BuildUiTween(*this, mUiTweenType, mDuration);
}

// endTime is the moment at which the sequence that will take this tween ends so far. Both
// callbacks are stored even when no tween can be built.
Ref<Tween> UiTweenData::CreateTween(float endTime, EntryCallback onFinish, EntryCallback onRewind) {
  mOnFinish = std::move(onFinish);
  mOnRewind = std::move(onRewind);
  const Ref<Tween> tween = Build();
  if (!tween) return nullptr;
  // The lambda holds its own copies of the callback and the id. It does not depend on where the
  // entry lives, and later changes to mOnFinish or mId do not reach it.
  if (mOnFinish) tween->OnComplete([call = mOnFinish, id = mId] { call(id); });
  if (mOnRewind) tween->OnRewind([call = mOnRewind, id = mId] { call(id); });
  // The delay fills the gap in the sequence: an entry that starts at 1.5 after an end at 1.0 waits
  // 0.5. AddSequences offers a used sequence only if it ends no later than this entry starts.
  tween->SetDelay(startTime - endTime);
  ApplyEase(*tween, mCustomCurve, mAnimationCurve, mEase);
  // Here 0 or less means once, whereas TweenLoops takes it as for ever. The corrected count is
  // written back to the entry.
  if (mNumLoops <= 0) mNumLoops = 1;
  if (mNumLoops != 1) tween->SetLoops(mNumLoops, mLoopType);
  return tween;
}

// Puts back what Build recorded. Before CreateTween has run, the start fields hold nothing read
// from the target, so this would write whatever is in them. A missing target is skipped.
void UiTweenData::Reset() {
  switch (mUiTweenType) {
    case UiTweenType::DoAnchorPos:
    case UiTweenType::DoJumpAnchorPos:
      if (mRect) mRect->SetAnchoredPosition3D(mStartVector3);
      break;
    case UiTweenType::DoScale:
      if (mRect) mRect->SetLocalScale(mStartVector3);
      break;
    case UiTweenType::DoRotate:
      if (mRect) mRect->SetLocalRotation(mStartQuaternion);
      break;
    case UiTweenType::DoColor:
    case UiTweenType::DoFadeGraphic:
      if (mGraphic) mGraphic->SetColor(mStartColor);
      break;
    case UiTweenType::DoFadeCanvasGroup:
      if (mCanvasGroup) mCanvasGroup->SetAlpha(mStartAlpha);
      break;
    case UiTweenType::DoFillAmount:
      if (mImage) mImage->SetFillAmount(mStartFillAmount);
      break;
  }
}

// UiAnimation

void UiAnimation::Init() {
  // A second pass would append every entry to the sequences again.
  if (mBInit) return;
  mBInit = true;
  // AddSequences relies on this order when it looks for a free sequence. The sort is stable, so
  // entries with equal start times stay as the designer listed them. The list itself is reordered.
  std::ranges::stable_sort(tweens, {}, &UiTweenData::startTime);
  for (UiTweenData& entry : tweens) AddSequences(entry);
  if (!mSequences.empty()) {
    // Just one sequence carries the callbacks of the whole animation, so each event is reported
    // once and not once for each sequence. The padding below makes this sequence as long as the
    // others.
    mSequence = mSequences.back().sequence;
    mSequence->OnUpdate(Bind(this, &Self::Updated))
        .OnComplete(Bind(this, &Self::AllFinished))
        .OnRewind(Bind(this, &Self::AllRewound));
  }
  for (SequenceStruct& each : mSequences) {
    // With an mMaxTime of 5, a sequence that ends at 3 gets 2 more seconds. Without equal lengths,
    // looping sequences would drift apart.
    if (each.endTime < mMaxTime) each.sequence->AppendInterval(mMaxTime - each.endTime);
    if (mNumLoops != 1) each.sequence->SetLoops(TweenLoops(mNumLoops), mLoopType);
    // This is where a scale that was given to SetTimeScale before Init takes effect.
    each.sequence->SetTimeScale(mTimeScale);
    // Holds the sequence until Play is called.
    each.sequence->Pause();
  }
}

void UiAnimation::AddSequences(UiTweenData& entry) {
  // Takes the first sequence that is free by the entry's start. For entries over 0 to 2, 1 to 3
  // and 2 to 4, the first opens a sequence, the second overlaps it and opens another, and the
  // third goes back to the first, which ended at 2.
  const auto free = std::ranges::find_if(
      mSequences, [&](const SequenceStruct& each) { return each.endTime <= entry.startTime; });
  SequenceStruct* into = free == mSequences.end() ? nullptr : &*free;
  if (!into) {
    const Ref<Sequence> sequence = Sequence::Create();
    sequence->SetAutoKill(mAutoKill);
    // The pointer is taken from the new element itself, since growing the vector may move the
    // older ones.
    into = &mSequences.emplace_back(SequenceStruct{sequence, 0});
  }
  if (const Ref<Tween> tween = entry.CreateTween(into->endTime, mOnFinish, mOnRewind)) {
    into->sequence->Append(*tween);
  }
  into->endTime = entry.GetEndTime();
  // A larger mMaxTime that was set beforehand stays, and Init then pads every sequence to it.
  mMaxTime = std::max(mMaxTime, into->endTime);
}

// Before Init this does nothing, and the request is not remembered. With lastFirst the first
// sequence, which holds the earliest entry, acts last and so has the final word on a target that
// several sequences change.
template <class Action>
void UiAnimation::EachSequence(bool lastFirst, Action action) {
  if (!mBInit) return;
  // A copy, so that a callback run by an action cannot disturb the loop.
  const std::vector<SequenceStruct> all = mSequences;
  if (lastFirst) {
    // The test comes before the decrement, so three sequences give 2, 1, 0 and an empty list gives
    // nothing, without the unsigned index wrapping round inside the loop.
    for (size_t i = all.size(); i-- > 0;) action(*all[i].sequence);
  } else {
    for (const SequenceStruct& each : all) action(*each.sequence);
  }
}

void UiAnimation::Play() {
  EachSequence(false, [](Sequence& each) { each.PlayForward(); });
}

void UiAnimation::PlayBackwards() {
  EachSequence(false, [](Sequence& each) { each.PlayBackwards(); });
}

void UiAnimation::Pause() {
  EachSequence(false, [](Sequence& each) { each.Pause(); });
}

// mBInit stays true, so a later Init does not build new sequences.
void UiAnimation::Kill() {
  EachSequence(false, [](Sequence& each) { each.Kill(false); });
}

void UiAnimation::PlayAgain() {
  // Needed although EachSequence has the same test: the loop over the entries would otherwise
  // write start values that were never recorded.
  if (!mBInit) return;
  // All sequences go back before any entry is reset, because going back writes to the targets and
  // would overwrite the restored values. Play comes last, when every target is at its start.
  EachSequence(true, [](Sequence& each) { each.Goto(0, false); });
  for (UiTweenData& entry : tweens) entry.Reset();
  EachSequence(true, [](Sequence& each) { each.PlayForward(); });
}

void UiAnimation::SetTimeScale(float scale) {
  mTimeScale = scale;
  EachSequence(false, [scale](Sequence& each) { each.SetTimeScale(scale); });
}

// Each sequence counts from the start of the animation, with gaps as delays inside it, so one
// position fits them all.
void UiAnimation::Goto(float to, bool andPlay) {
  EachSequence(true, [&](Sequence& each) { each.Goto(to, andPlay); });
}

void UiAnimation::AllFinished() {
  if (auto call = mOnAllFinish) call();
}

void UiAnimation::AllRewound() {
  if (auto call = mOnAllRewind) call();
}

void UiAnimation::Updated() {
  // Passes on the frame time as the animation feels it: a frame of 0.02 at a scale of 2 gives
  // 0.04.
  if (auto call = mOnUpDate) call(Time::DeltaTime() * (mSequence ? mTimeScale : 1));
}

// Descriptions

namespace {

/// The shared settings, as members of the component's own.
template <class Component>
void DescribeSettings(TypeBuilder<Component>& type) {
  using S = DesignerTweenSettings;
  // A pointer such as &S::mEase has the type of a member of S, even when it is named through a
  // derived class. The casts turn each into a member of Component, the type that the builder
  // describes.
  type.Field("mEase", static_cast<Ease Component::*>(&S::mEase))
      .Field("mAnimationCurve", static_cast<KeyedCurve Component::*>(&S::mAnimationCurve))
      .Field("mCustomCurve", static_cast<bool Component::*>(&S::mCustomCurve))
      .Field("mDelayPlay", static_cast<float Component::*>(&S::mDelayPlay))
      .Field("mDuration", static_cast<float Component::*>(&S::mDuration))
      .Field("mJumpPower", static_cast<float Component::*>(&S::mJumpPower))
      .Field("mNumJumps", static_cast<int Component::*>(&S::mNumJumps))
      .Field("mNumLoops", static_cast<int Component::*>(&S::mNumLoops))
      .Field("mLoopType", static_cast<LoopType Component::*>(&S::mLoopType));
}

template <class Component>
void DescribeCallbacks(TypeBuilder<Component>& type) {
  // The field and the property of each callback reach the same member. mTween is given a getter
  // only.
  type.Field("mAutoKill", &Component::mAutoKill)
      .Field("mAutoOnPlay", &Component::mAutoOnPlay)
      .Field("mOnFinish", &Component::mOnFinish)
      .Field("mOnUpDate", &Component::mOnUpDate)
      .Field("mOnRewind", &Component::mOnRewind)
      .Property(
          "OnFinish", [](const Component& self) { return self.mOnFinish; },
          [](Component& self, Callback<void()> call) { self.mOnFinish = call; })
      .Property(
          "OnUpDate", [](const Component& self) { return self.mOnUpDate; },
          [](Component& self, Callback<void()> call) { self.mOnUpDate = call; })
      .Property(
          "OnRewind", [](const Component& self) { return self.mOnRewind; },
          [](Component& self, Callback<void()> call) { self.mOnRewind = call; })
      .Property("mTween", &Component::GetTween)
      .Method("Play", &Component::Play)
      .Method("PlayBackwards", &Component::PlayBackwards)
      .Method("Pause", &Component::Pause)
      .Method("PlayAgain", &Component::PlayAgain)
      .Method("Kill", &Component::Kill)
      .Method("Rewind", &Component::Rewind);
}

}  // namespace

void UiTween::Describe(TypeBuilder<UiTween>& type) {
  DescribeCallbacks(type);
  type.Field("mUiTweenType", &Self::mUiTweenType);
  DescribeSettings(type);
  type.Field("mRect", &Self::mRect)
      .Field("mGraphic", &Self::mGraphic)
      .Field("mCanvasGroup", &Self::mCanvasGroup)
      .Field("mImage", &Self::mImage)
      .Field("mEndVector3", &Self::mEndVector3)
      .Field("mEndColor", &Self::mEndColor)
      .Field("mEndAlpha", &Self::mEndAlpha)
      .Field("mEndFillAmount", &Self::mEndFillAmount);
}

void OstrelTween::Describe(TypeBuilder<OstrelTween>& type) {
  DescribeCallbacks(type);
  type.Field("mUiTweenType", &Self::mUiTweenType);
  DescribeSettings(type);
  type.Field("mTf", &Self::mTf)
      .Field("mEndVector3", &Self::mEndVector3)
      .Property("Duration", &Self::GetDuration, &Self::SetDuration)
      .Method("PlayForward", &Self::PlayForward)
      .Method("SetEndValue", &Self::SetEndValue)
      .Method("SetDelayPlay", &Self::SetDelayPlay);
}

void UiTweenData::Describe(TypeBuilder<UiTweenData>& type) {
  // CreateTween replaces mOnFinish and mOnRewind with its arguments, so values set through these
  // two fields last only until then.
  type.Constructor<>()
      .Field("mId", &Self::mId)
      .Field("mUiTweenType", &Self::mUiTweenType)
      .Field("mEase", &Self::mEase)
      .Field("mCustomCurve", &Self::mCustomCurve)
      .Field("mAnimationCurve", &Self::mAnimationCurve)
      .Field("mRect", &Self::mRect)
      .Field("mGraphic", &Self::mGraphic)
      .Field("mCanvasGroup", &Self::mCanvasGroup)
      .Field("mImage", &Self::mImage)
      .Field("mEndVector3", &Self::mEndVector3)
      .Field("mStartVector3", &Self::mStartVector3)
      .Field("mStartQuaternion", &Self::mStartQuaternion)
      .Field("mEndColor", &Self::mEndColor)
      .Field("mStartColor", &Self::mStartColor)
      .Field("mEndAlpha", &Self::mEndAlpha)
      .Field("mStartAlpha", &Self::mStartAlpha)
      .Field("mEndFillAmount", &Self::mEndFillAmount)
      .Field("mStartFillAmount", &Self::mStartFillAmount)
      .Field("startTime", &Self::startTime)
      .Field("mDuration", &Self::mDuration)
      .Field("mJumpPower", &Self::mJumpPower)
      .Field("mNumJumps", &Self::mNumJumps)
      .Field("mNumLoops", &Self::mNumLoops)
      .Field("mLoopType", &Self::mLoopType)
      .Field("mOnFinish", &Self::mOnFinish)
      .Field("mOnRewind", &Self::mOnRewind)
      .Method("CreateTween", &Self::CreateTween)
      .Method("Reset", &Self::Reset)
      .Method("GetEndTime", &Self::GetEndTime);
}

void SequenceStruct::Describe(TypeBuilder<SequenceStruct>& type) {
  type.Constructor<>().Field("sequence", &Self::sequence).Field("endTime", &Self::endTime);
}

void UiAnimation::Describe(TypeBuilder<UiAnimation>& type) {
  // Init copies mOnFinish and mOnRewind into the tweens, so they must be set before it. The
  // callbacks mOnAllFinish, mOnAllRewind and mOnUpDate are read at each call and can be changed at
  // any time.
  type.Field("mAutoKill", &Self::mAutoKill)
      .Field("mAutoOnPlay", &Self::mAutoOnPlay)
      .Field("mNumLoops", &Self::mNumLoops)
      .Field("mLoopType", &Self::mLoopType)
      .Field("mTimeScale", &Self::mTimeScale)
      .Field("mMaxTime", &Self::mMaxTime)
      .Field("tweens", &Self::tweens)
      .Field("mOnFinish", &Self::mOnFinish)
      .Field("mOnAllFinish", &Self::mOnAllFinish)
      .Field("mOnUpDate", &Self::mOnUpDate)
      .Field("mOnRewind", &Self::mOnRewind)
      .Field("mOnAllRewind", &Self::mOnAllRewind)
      .Property("mSequences", &Self::GetSequences)
      .Property("mBInit", &Self::IsInit)
      .Property("maxTime", &Self::GetMaxTime)
      .Property(
          "OnFinish", [](const Self& self) { return self.mOnFinish; },
          [](Self& self, UiTweenData::EntryCallback call) { self.mOnFinish = call; })
      .Property(
          "OnAllFinish", [](const Self& self) { return self.mOnAllFinish; },
          [](Self& self, Callback<void()> call) { self.mOnAllFinish = call; })
      .Property(
          "OnUpDate", [](const Self& self) { return self.mOnUpDate; },
          [](Self& self, Callback<void(float)> call) { self.mOnUpDate = call; })
      .Property(
          "OnRewind", [](const Self& self) { return self.mOnRewind; },
          [](Self& self, UiTweenData::EntryCallback call) { self.mOnRewind = call; })
      .Property(
          "OnAllRewind", [](const Self& self) { return self.mOnAllRewind; },
          [](Self& self, Callback<void()> call) { self.mOnAllRewind = call; })
      .Method("Init", &Self::Init)
      .Method("Play", &Self::Play)
      .Method("PlayBackwards", &Self::PlayBackwards)
      .Method("Pause", &Self::Pause)
      .Method("Kill", &Self::Kill)
      .Method("PlayAgain", &Self::PlayAgain)
      .Method("SetTimeScale", &Self::SetTimeScale)
      .Method("Goto", &Self::Goto)
      .Method("SetMaxTime", &Self::SetMaxTime);
}

}  // namespace ostrel::presentation
