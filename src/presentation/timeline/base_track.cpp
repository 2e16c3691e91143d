/*
 * Hands a graph's director and bound object from a track through its clip assets to the
 * behaviours, and supplies the curves, progress values and quaternion arithmetic that go with
 * them. CreateMixer binds the clip assets before it makes the mixer, and CreateFrom copies what an
 * asset holds at that moment into a fresh behaviour. The fields on tracks and assets are
 * overwritten by the next graph to be bound, while each behaviour keeps the references it was
 * given.
 */
#include "presentation/timeline/base_track.h"

#include "engine/math/scalar.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {

void BaseClipletBehaviour::Describe(TypeBuilder<BaseClipletBehaviour>& type) {
  type.Constructor<>();
}

Ref<Cliplet> BaseClipletAsset::CreateFrom(const BaseClipletBehaviour& template_) {
  const auto behaviour = Cast<BaseClipletBehaviour>(template_.Copy());
  Ref<Cliplet> instance = Cliplet::Create(behaviour);
  behaviour->UDirector = UDirector;
  behaviour->Binding = Binding;
  behaviour->Track = Track;
  behaviour->Clip = this;
  // Comes after the four references, because an override may need them at once: a preload looks up
  // Binding as the parent for its blueprint.
  behaviour->OnClipletCreated();
  // A synchronous preload may have built another graph of this timeline, for a nested director.
  if (behaviour->Track && behaviour->UDirector && !(Track->UDirector == behaviour->UDirector)) {
    // Puts this graph's director and binding back on the track and its clip assets, as the next
    // CreateFrom call would otherwise copy those of the nested graph.
    Track->BindClip(*behaviour->UDirector);
  }
  return instance;
}

void BaseClipletAsset::Describe(TypeBuilder<BaseClipletAsset>&) {}

void BaseTrackAsset::BindClip(ClipletDirector& director) {
  UDirector = &director;
  Binding = director.GetGenericBinding(*this);
  for (const Ref<TimelineClip>& clip : clips) {
    const auto asset = Value(clip->asset).As<Ref<BaseClipletAsset>>();
    asset->UDirector = UDirector;
    asset->Binding = Binding;
    asset->Track = this;
    asset->Clip = clip;
  }
}

Ref<Cliplet> BaseTrackAsset::CreateMixer(ClipletGraph& graph,
                                         const Ref<BaseClipletBehaviour>& behaviour) {
  BindClip(*graph.GetDirector());
  Ref<Cliplet> mixer = Cliplet::Create(behaviour);
  if (behaviour) {
    behaviour->UDirector = UDirector;
    behaviour->Binding = Binding;
    behaviour->Track = this;
    behaviour->OnClipletCreated();
  }
  return mixer;
}

const TimelineClip* BaseTrackAsset::FindNearestClip(double time, float& progress) const {
  const TimelineClip* passed = nullptr;
  // Stopping at the first later start relies on clips being ordered by start. With starts 2 and 5,
  // time 3 gives the first clip with progress 1, and time 1 gives the same clip with 0.
  for (const Ref<TimelineClip>& clip : clips) {
    if (clip->start > time) break;
    passed = clip.Get();
  }
  progress = passed ? 1 : 0;
  return passed || clips.empty() ? passed : clips.front().Get();
}

void BaseTrackAsset::Describe(TypeBuilder<BaseTrackAsset>&) {}

void BaseTweenClipletBehaviour::Describe(TypeBuilder<BaseTweenClipletBehaviour>& type) {
  type.Field("TweenType", &Self::TweenType).Field("CustomCurve", &Self::CustomCurve);
}

const KeyedCurve& TimelineUtils::LinearCurve() {
  static const KeyedCurve curve{{{0, 0, 1, 1}, {1, 1, 1, 1}}};
  return curve;
}

const KeyedCurve& TimelineUtils::DecelerationCurve() {
  // Leaves (0, 0) with a slope of about 1.57 and arrives flat at (1, 1), so it runs ahead of the
  // linear curve and slows towards the end.
  static const KeyedCurve curve{{{0, 0, -k_RightAngleInRads, k_RightAngleInRads}, {1, 1, 0, 0}}};
  return curve;
}

const KeyedCurve& TimelineUtils::HarmonicCurve() {
  static const KeyedCurve curve{{{0, 0, 0, 0}, {1, 1, 0, 0}}};
  return curve;
}

float TimelineUtils::EvaluateCurrentCurve(float t, timeline::TweenType type,
                                          const KeyedCurve& customCurve) {
  switch (type) {
    case timeline::TweenType::Linear:
      return LinearCurve().Evaluate(t);
    case timeline::TweenType::Deceleration:
      return DecelerationCurve().Evaluate(t);
    case timeline::TweenType::Harmonic:
      return HarmonicCurve().Evaluate(t);
    // Custom lands here, and so does a value outside the enum.
    default:
      return customCurve.Evaluate(t);
  }
}

float TimelineUtils::LinearProgress(const Cliplet& clip) {
  // Not clamped here: 3 seconds into a clip of 4 gives 0.75, and a time past the end gives more
  // than 1.
  return clip.GetDuration() > 0 ? static_cast<float>(clip.GetTime() / clip.GetDuration()) : 1;
}

float TimelineUtils::CalcProgress(const Cliplet& clip, const BaseTweenClipletBehaviour& b) {
  return EvaluateCurrentCurve(LinearProgress(clip), b.TweenType, b.CustomCurve);
}

bool TimelineUtils::IsCustomCurveNormalised(const KeyedCurve& curve) {
  const auto isAt = [](const Keyframe& key, float place) {
    return scalar::Approximately(key.time, place) && scalar::Approximately(key.value, place);
  };
  return !curve.keys.empty() && isAt(curve.keys.front(), 0) && isAt(curve.keys.back(), 1);
}

void TimelineUtils::NormaliseCustomCurve(KeyedCurve& curve) {
  if (curve.keys.empty()) return;
  curve.keys.front().time = curve.keys.front().value = 0;
  curve.keys.back().time = curve.keys.back().value = 1;
}

Quaternion TimelineUtils::AddQuaternions(Quaternion a, Quaternion b) {
  // A sum by components, not a composition of rotations, so the result generally needs
  // NormalizeQuaternion before it can serve as a rotation.
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

Quaternion TimelineUtils::ScaleQuaternion(Quaternion q, float multiplier) {
  return {q.x * multiplier, q.y * multiplier, q.z * multiplier, q.w * multiplier};
}

float TimelineUtils::QuaternionMagnitude(Quaternion q) {
  return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

Quaternion TimelineUtils::NormalizeQuaternion(Quaternion rotation) {
  const float magnitude = QuaternionMagnitude(rotation);
  if (magnitude > 0) return ScaleQuaternion(rotation, 1 / magnitude);
  Console::LogWarning("Cannot normalize a quaternion with zero magnitude.");
  return {};
}

}  // namespace ostrel::presentation
