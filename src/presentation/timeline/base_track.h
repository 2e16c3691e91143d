#pragma once

#include "engine/animation/timeline/cliplet_director.h"
#include "engine/math/curve.h"
#include "engine/math/rotation.h"

// The bases of the custom tracks. They hand the director and the bound object down from the track
// to its clip assets, and from those to the behaviours, while a graph is built.
namespace ostrel::presentation {

class BaseClipletAsset;
class BaseTrackAsset;

/// The base of clip behaviours and of mixers.
class BaseClipletBehaviour : public ClipletBehaviour {
  OSTREL_CLASS(BaseClipletBehaviour, ClipletBehaviour, "TimelineEx")

 public:
  /// Empty for a mixer.
  Weak<BaseClipletAsset> Clip;
  Weak<ClipletDirector> UDirector;
  Weak<BaseTrackAsset> Track;
  Weak<StageObject> Binding;
  /// While its instance exists.
  bool IsValid = false;

  void OnClipletCreate(const Cliplet&) override { IsValid = true; }
  void OnClipletDestroy(const Cliplet&) override { IsValid = false; }
  /// Once the references above are written.
  virtual void OnClipletCreated() {}
};

class BaseClipletAsset : public ClipletAsset {
  OSTREL_CLASS(BaseClipletAsset, ClipletAsset, "TimelineEx")

 public:
  // Those of the graph that was built last.
  Weak<TimelineClip> Clip;
  Weak<BaseTrackAsset> Track;
  Weak<ClipletDirector> UDirector;
  Weak<StageObject> Binding;

 protected:
  /// An instance whose behaviour is a copy of the template.
  Ref<Cliplet> CreateFrom(const BaseClipletBehaviour& template_);
};

class BaseTrackAsset : public TimelineTrack {
  OSTREL_CLASS(BaseTrackAsset, TimelineTrack, "TimelineEx")

 public:
  // Those of the graph that was built last.
  Weak<ClipletDirector> UDirector;
  Weak<StageObject> Binding;

  /// A clip asset that is no BaseClipletAsset is an InvalidCast error.
  virtual void BindClip(ClipletDirector& director);

  /// The clip whose value holds while none has weight: the last that has started, with progress 1,
  /// or else the first, with 0. Null for a track without clips.
  template <class Asset>
  Asset* FindNearestValue(double time, float& progress) const {
    const TimelineClip* nearest = FindNearestClip(time, progress);
    return nearest ? Value(nearest->asset).As<Asset*>() : nullptr;
  }

 protected:
  /// Without a behaviour the mixer is a plain one, and the clips do the work.
  Ref<Cliplet> CreateMixer(ClipletGraph& graph, const Ref<BaseClipletBehaviour>& behaviour);

 private:
  const TimelineClip* FindNearestClip(double time, float& progress) const;
};

namespace timeline {
enum class TweenType { Linear, Deceleration, Harmonic, Custom };
OSTREL_ENUM(TweenType, "TimelineEx", Linear, Deceleration, Harmonic, Custom)
}  // namespace timeline

class BaseTweenClipletBehaviour : public BaseClipletBehaviour {
  OSTREL_CLASS(BaseTweenClipletBehaviour, BaseClipletBehaviour, "TimelineEx")

 public:
  timeline::TweenType TweenType = timeline::TweenType::Linear;
  KeyedCurve CustomCurve = KeyedCurve::Linear(0, 0, 1, 1);
};

class TimelineUtils {
 public:
  static constexpr float k_RightAngleInRads = 1.5707963705062866f;

  static const KeyedCurve& LinearCurve();
  static const KeyedCurve& DecelerationCurve();
  static const KeyedCurve& HarmonicCurve();

  /// A custom curve counts as it is authored, normalised or not.
  static float EvaluateCurrentCurve(float t, timeline::TweenType type,
                                    const KeyedCurve& customCurve);
  /// The part of its duration that has passed; 1 for a clip of zero length.
  static float LinearProgress(const Cliplet& clip);
  static float CalcProgress(const Cliplet& clip, const BaseTweenClipletBehaviour& b);

  /// Whether it runs from (0, 0) to (1, 1).
  static bool IsCustomCurveNormalised(const KeyedCurve& curve);
  static void NormaliseCustomCurve(KeyedCurve& curve);

  static Quaternion AddQuaternions(Quaternion a, Quaternion b);
  static Quaternion ScaleQuaternion(Quaternion rotation, float multiplier);
  static float QuaternionMagnitude(Quaternion rotation);
  static Quaternion NormalizeQuaternion(Quaternion rotation);
};

}  // namespace ostrel::presentation
