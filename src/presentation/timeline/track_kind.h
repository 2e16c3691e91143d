#pragma once

#include "presentation/timeline/base_track.h"
#include "reflect/type_builder.h"

// What the custom track kinds have in common. Only files know their classes, by name.
namespace ostrel::presentation {

enum class ClipCaps { None, Blending };

/// The clip asset of a kind.
template <class Behaviour, ClipCaps caps>
class KindClip : public BaseClipletAsset {
 public:
  using Template = Behaviour;

  Ref<Behaviour> template_ = New<Behaviour>();

  bool CanBlend() const override { return caps == ClipCaps::Blending; }
  Ref<Cliplet> CreateCliplet(ClipletGraph&) override { return CreateFrom(*template_); }
};

/// The track of a kind. `Mixer` is void where the clip behaviours do all the work.
template <class ClipAsset, class Target, class Mixer = void>
class KindTrack : public BaseTrackAsset {
 public:
  const Type& BindingType() const override { return TypeOf<Target>(); }

  Ref<Cliplet> CreateTrackMixer(ClipletGraph& graph) override {
    if constexpr (std::is_void_v<Mixer>) {
      return CreateMixer(graph, nullptr);
    } else {
      return CreateMixer(graph, New<Mixer>());
    }
  }

  void OnAfterLoad() override {
    BaseTrackAsset::OnAfterLoad();
    for (const Ref<TimelineClip>& clip : clips) {
      const auto* asset = Cast<ClipAsset>(clip->asset.Get());
      if (asset && asset->template_) continue;
      Throw(ErrorKind::Format, "each clip of the track \"" + name + "\" needs a " +
                                   TypeOf<ClipAsset>().Name() + " with a template");
    }
  }
};

/// The behaviour of one of a mixer's clips, all of which are of the track's kind.
template <class Behaviour>
const Behaviour& BehaviourOf(const Cliplet& clip) {
  return *static_cast<const Behaviour*>(clip.GetBehaviour());
}

void RegisterBlendingTracks();
void RegisterControlTracks();

}  // namespace ostrel::presentation

/// Defines the clip asset of a kind.
#define OSTREL_KIND_CLIP(Name, Behaviour, caps)                   \
  class Name final : public KindClip<Behaviour, ClipCaps::caps> { \
    OSTREL_CLASS(Name, BaseClipletAsset, "TimelineEx.Common")     \
  };                                                              \
  void Name::Describe(TypeBuilder<Name>& type) { type.Field("template", &Name::template_); }

/// Defines the track of a kind, from the arguments of KindTrack.
#define OSTREL_KIND_TRACK(Name, ...)                        \
  class Name final : public KindTrack<__VA_ARGS__> {        \
    OSTREL_CLASS(Name, BaseTrackAsset, "TimelineEx.Common") \
  };                                                        \
  void Name::Describe(TypeBuilder<Name>&) {}
