// The track kinds whose clips run from a start value to an end value, and blend.

#include "engine/canvas/canvas_group.h"
#include "engine/math/scalar.h"
#include "presentation/timeline/track_kind.h"
#include "presentation/timeline/transform_data.h"
#include "reflect/registry.h"

namespace ostrel::presentation {
namespace {

/// Writes the weighted sum of its clips' values, which is not divided by the total weight. Where no
/// clip has weight, the value of the nearest one holds, if its kind says so.
template <class ClipAsset, class Target>
class BlendingMixer : public BaseClipletBehaviour {
 public:
  // Adds up the clips that have weight and writes once. Values 8 at weight 0.25 and 4 at weight
  // 0.75 write 2 + 3 = 5, while a lone clip of value 8 at weight 0.5 writes 4, which is how a
  // fade-in starts out from zero.
  void ProcessFrame(const Cliplet& mixer, const Weak<StageObject>& bound) override {
    using Kind = typename ClipAsset::Template;
    Target* target = Cast<Target>(static_cast<Object*>(bound.Get()));
    if (!target) return;

    // Takes its type from the kind's ValueAt: float, Vector3 or RectTransformData here. A new
    // kind's value type therefore needs addition and multiplication by a float, and its empty
    // braces must give a neutral start for the sum.
    decltype(std::declval<Kind>().ValueAt(0)) sum{};
    float totalWeight = 0;
    for (const Ref<Cliplet>& clip : mixer.Inputs()) {
      // Skipped clips add neither value nor weight, so a positive total below means that at least
      // one clip has contributed.
      if (clip->GetWeight() <= 0) continue;
      const Kind& kind = BehaviourOf<Kind>(*clip);
      sum = sum + kind.ValueAt(kind.Progress(*clip)) * clip->GetWeight();
      totalWeight += clip->GetWeight();
    }
    if (totalWeight > 0) return Kind::Write(*target, sum);
    // A kind that does not hold leaves the target as it was last written. Track is a weak
    // reference and is tested before the lookup.
    if (!Kind::kHolds || !Track) return;

    float progress = 0;
    // Progress is exactly 0 or 1 here, so the value written is the start of the first clip or the
    // end of the last one that has started. For a fade from 0 to 1 that lies between 2 and 4
    // seconds, time 1 writes alpha 0 and time 6 writes alpha 1. The value comes from the asset's
    // template and bypasses Progress, so the tween curve plays no part in it.
    if (const auto* nearest = Track->FindNearestValue<ClipAsset>(mixer.GetTime(), progress)) {
      Kind::Write(*target, nearest->template_->ValueAt(progress));
    }
  }
};

// The class derives from the template, but names the template's own base, BaseClipletBehaviour, as
// its reflected parent.
#define OSTREL_BLENDING_MIXER(Name, ClipAsset, Target)            \
  class Name final : public BlendingMixer<ClipAsset, Target> {    \
    OSTREL_CLASS(Name, BaseClipletBehaviour, "TimelineEx.Common") \
  };                                                              \
  void Name::Describe(TypeBuilder<Name>&) {}

/// A transform's track also stores the value that the transform was authored with.
#define OSTREL_TRANSFORM_TRACK(Name, ClipAsset, Mixer, Initial)      \
  class Name final : public KindTrack<ClipAsset, Transform, Mixer> { \
    OSTREL_CLASS(Name, BaseTrackAsset, "TimelineEx.Common")          \
    Vector3 Initial;                                                 \
  };                                                                 \
  void Name::Describe(TypeBuilder<Name>& type) { type.Field(#Initial, &Name::Initial); }

// Provides what BlendingMixer asks of a kind: kHolds, Progress, ValueAt and a static Write. The
// tween type and the curve are its own fields, so it calls EvaluateCurrentCurve itself;
// CalcProgress accepts only a BaseTweenClipletBehaviour.
class CommonCanvasFadeBehaviour final : public BaseClipletBehaviour {
  OSTREL_CLASS(CommonCanvasFadeBehaviour, BaseClipletBehaviour, "TimelineEx.Common")

 public:
  static constexpr bool kHolds = true;

  float m_StartAlpha = 0;
  float m_EndAlpha = 0;
  timeline::TweenType m_TweenType = timeline::TweenType::Linear;
  KeyedCurve m_CustomCurve = TimelineUtils::LinearCurve();

  float Progress(const Cliplet& clip) const {
    return TimelineUtils::EvaluateCurrentCurve(TimelineUtils::LinearProgress(clip), m_TweenType,
                                               m_CustomCurve);
  }
  float ValueAt(float progress) const { return scalar::Lerp(m_StartAlpha, m_EndAlpha, progress); }
  // Static, because the mixer writes a sum that belongs to no single clip.
  static void Write(CanvasGroup& group, float alpha) { group.SetAlpha(alpha); }
};

void CommonCanvasFadeBehaviour::Describe(TypeBuilder<CommonCanvasFadeBehaviour>& type) {
  type.Field("m_StartAlpha", &Self::m_StartAlpha)
      .Field("m_EndAlpha", &Self::m_EndAlpha)
      .Field("m_TweenType", &Self::m_TweenType)
      .Field("m_CustomCurve", &Self::m_CustomCurve);
}

// The order of these macros matters: the mixer names the clip class, and the track names both.
OSTREL_KIND_CLIP(CommonCanvasFadeClip, CommonCanvasFadeBehaviour, Blending)
OSTREL_BLENDING_MIXER(CommonCanvasFadeMixerBehaviour, CommonCanvasFadeClip, CanvasGroup)
OSTREL_KIND_TRACK(CommonCanvasFadeTrack, CommonCanvasFadeClip, CanvasGroup,
                  CommonCanvasFadeMixerBehaviour)

/// Its progress is not clamped, so a custom curve can overshoot.
class VectorBehaviour : public BaseTweenClipletBehaviour {
 public:
  static constexpr bool kHolds = true;

  // Shared by the position, angle and scale kinds, each of which describes the two fields under
  // names of its own.
  Vector3 start;
  Vector3 end;

  float Progress(const Cliplet& clip) const { return TimelineUtils::CalcProgress(clip, *this); }
  // With x running from 0 to 10, a curve value of 1.2 gives 12.
  Vector3 ValueAt(float progress) const { return Vector3::LerpUnclamped(start, end, progress); }
};

class CommonMoveLineBehaviour final : public VectorBehaviour {
  OSTREL_CLASS(CommonMoveLineBehaviour, VectorBehaviour, "TimelineEx.Common")

 public:
  // Works in the parent's space, so a parent that moves carries the whole line along.
  static void Write(Transform& target, Vector3 position) { target.SetLocalPosition(position); }
};

void CommonMoveLineBehaviour::Describe(TypeBuilder<CommonMoveLineBehaviour>& type) {
  type.Field("StartPosition", &Self::start).Field("EndPosition", &Self::end);
}

OSTREL_KIND_CLIP(CommonMoveLineClip, CommonMoveLineBehaviour, Blending)
OSTREL_BLENDING_MIXER(CommonMoveLineMixerBehaviour, CommonMoveLineClip, Transform)
OSTREL_TRANSFORM_TRACK(CommonMoveLineTrack, CommonMoveLineClip, CommonMoveLineMixerBehaviour,
                       InitialLocalPosition)

/// The angles blend as plain numbers: 350 to 10 turns through 180.
class CommonRotationBehaviour final : public VectorBehaviour {
  OSTREL_CLASS(CommonRotationBehaviour, VectorBehaviour, "TimelineEx.Common")

 public:
  // Overlapping clips add up as plain numbers too: y angles of 350 and 10 at weight 0.5 each write
  // 180.
  static void Write(Transform& target, Vector3 angles) { target.SetLocalEulerAngles(angles); }
};

void CommonRotationBehaviour::Describe(TypeBuilder<CommonRotationBehaviour>& type) {
  type.Field("StartEulerAngle", &Self::start).Field("EndEulerAngle", &Self::end);
}

OSTREL_KIND_CLIP(CommonRotationClip, CommonRotationBehaviour, Blending)
OSTREL_BLENDING_MIXER(CommonRotationMixerBehaviour, CommonRotationClip, Transform)
OSTREL_TRANSFORM_TRACK(CommonRotationTrack, CommonRotationClip, CommonRotationMixerBehaviour,
                       InitialLocalRotation)

class CommonScaleBehaviour final : public VectorBehaviour {
  OSTREL_CLASS(CommonScaleBehaviour, VectorBehaviour, "TimelineEx.Common")

 public:
  // A clip whose fields are left alone thus writes a scale of 1 at full weight. The blend still
  // multiplies by weight, so the same clip alone at weight 0.5 writes 0.5.
  CommonScaleBehaviour() { start = end = Vector3::One(); }

  static void Write(Transform& target, Vector3 scale) { target.SetLocalScale(scale); }
};

void CommonScaleBehaviour::Describe(TypeBuilder<CommonScaleBehaviour>& type) {
  type.Field("StartScale", &Self::start).Field("EndScale", &Self::end);
}

OSTREL_KIND_CLIP(CommonScaleClip, CommonScaleBehaviour, Blending)
OSTREL_BLENDING_MIXER(CommonScaleMixerBehaviour, CommonScaleClip, Transform)
OSTREL_TRANSFORM_TRACK(CommonScaleTrack, CommonScaleClip, CommonScaleMixerBehaviour,
                       InitialLocalScale)

class CommonRectTransformBehaviour final : public BaseClipletBehaviour {
  OSTREL_CLASS(CommonRectTransformBehaviour, BaseClipletBehaviour, "TimelineEx.Common")

 public:
  // Where no clip has weight the mixer writes nothing, before the first clip as well as after the
  // last, and the rect is free to be moved by other code.
  static constexpr bool kHolds = false;

  /// Bits of RectTransformDataField. The mixer writes every part, whatever they say.
  int EnableDataField = 0;
  RectTransformData StartRectTransformData;
  RectTransformData EndRectTransformData;
  timeline::TweenType TweenType = timeline::TweenType::Linear;
  KeyedCurve CustomCurve = TimelineUtils::LinearCurve();

  bool TransEnable(RectTransformDataField field) const {
    // Any shared bit counts as true: with a mask of 5, a field of value 4 is enabled and one of
    // value 2 is not.
    return EnableDataField & static_cast<int>(field);
  }
  float Progress(const Cliplet& clip) const {
    // The type has its own tween fields and no tween base, so the two steps of CalcProgress are
    // spelled out here.
    return TimelineUtils::EvaluateCurrentCurve(TimelineUtils::LinearProgress(clip), TweenType,
                                               CustomCurve);
  }
  RectTransformData ValueAt(float progress) const {
    return RectTransformData::Lerp(StartRectTransformData, EndRectTransformData, progress);
  }
  static void Write(RectTransform& rect, const RectTransformData& data) {
    data.ApplyBlendedParts(rect);
  }
};

void CommonRectTransformBehaviour::Describe(TypeBuilder<CommonRectTransformBehaviour>& type) {
  type.Field("EnableDataField", &Self::EnableDataField)
      .Field("StartRectTransformData", &Self::StartRectTransformData)
      .Field("EndRectTransformData", &Self::EndRectTransformData)
      .Field("TweenType", &Self::TweenType)
      .Field("CustomCurve", &Self::CustomCurve)
      .Method("TransEnable", &Self::TransEnable);
}

OSTREL_KIND_CLIP(CommonRectTransformClip, CommonRectTransformBehaviour, Blending)
OSTREL_BLENDING_MIXER(CommonRectTransformMixerBehaviour, CommonRectTransformClip, RectTransform)
OSTREL_KIND_TRACK(CommonRectTransformTrack, CommonRectTransformClip, RectTransform,
                  CommonRectTransformMixerBehaviour)

/// Clips of this kind can be authored, and change nothing.
class CommonMovePathBehaviour final : public BaseTweenClipletBehaviour {
  OSTREL_CLASS(CommonMovePathBehaviour, BaseTweenClipletBehaviour, "TimelineEx.Common")
};

void CommonMovePathBehaviour::Describe(TypeBuilder<CommonMovePathBehaviour>&) {}

// The track below names no mixer of its own, and the behaviour overrides no frame method, so
// nothing here writes to the bound Transform.
OSTREL_KIND_CLIP(CommonMovePathClip, CommonMovePathBehaviour, Blending)
OSTREL_KIND_TRACK(CommonMovePathTrack, CommonMovePathClip, Transform)

}  // namespace

// The classes above sit in an unnamed namespace and cannot be named from other sources, so a new
// kind has to be added to this list to be registered. The mixers are not listed; their tracks name
// them directly.
void RegisterBlendingTracks() {
  Register<CommonCanvasFadeTrack, CommonCanvasFadeClip, CommonCanvasFadeBehaviour>();
  Register<CommonMoveLineTrack, CommonMoveLineClip, CommonMoveLineBehaviour>();
  Register<CommonRotationTrack, CommonRotationClip, CommonRotationBehaviour>();
  Register<CommonScaleTrack, CommonScaleClip, CommonScaleBehaviour>();
  Register<CommonRectTransformTrack, CommonRectTransformClip, CommonRectTransformBehaviour>();
  Register<CommonMovePathTrack, CommonMovePathClip, CommonMovePathBehaviour>();
  Register<RectTransformData, RectTransformDataField, TransformData>();
}

}  // namespace ostrel::presentation
