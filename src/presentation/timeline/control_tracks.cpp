// The track kinds that drive another object for the length of a clip.

#include "presentation/timeline/load_behaviour.h"
#include "presentation/timeline/track_kind.h"
#include "presentation/timeline/x_director.h"
#include "reflect/registry.h"
#include "ui/shapes/ostrel_slider.h"
#include "ui/text/text_number.h"

namespace ostrel::presentation {
namespace {

enum class TimelineGroupPlayMode {
  Normal,    ///< plays the group, and pauses it with the clip
  NotStop,   ///< lets it play on
  WithTime,  ///< shows the clip's time on the stopped members
};
OSTREL_ENUM(TimelineGroupPlayMode, "TimelineEx.Common", Normal, NotStop, WithTime)

class CommonDirectorGroupBehaviour final : public BaseClipletBehaviour {
  OSTREL_CLASS(CommonDirectorGroupBehaviour, BaseClipletBehaviour, "TimelineEx.Common")

 public:
  TimelineGroupPlayMode PlayMode = TimelineGroupPlayMode::Normal;
  int PlayIndex = 0;
  // Chooses between the two ways to play when the clip begins. WithTime does not read it, as that
  // mode shows its members one by one in any case.
  bool OneByOne = false;
  // This and DelayStep reach the group through the one-by-one calls; PlayByStartTime is given a
  // plain 0.
  float Delay = 0;
  uint32_t DelayStep = 1;

  void OnGraphStart(const Cliplet&) override {
    // Set when the graph starts, and not again when the clip plays.
    if (const auto group = Group()) group->SetPlayIndex(PlayIndex);
  }

  void OnBehaviourPlay(const Cliplet& clip) override {
    const auto group = Group();
    // FollowTime repeats both tests, so this does nothing without a group, and in WithTime shows
    // the clip's time at once instead of starting playback.
    if (!group || PlayMode == TimelineGroupPlayMode::WithTime) return FollowTime(clip);
    OneByOne ? group->PlayOneByOne(Delay, DelayStep) : group->PlayByStartTime(0);
  }

  // Has an effect in WithTime alone. In the other modes the group runs by itself between play and
  // pause.
  void ProcessFrame(const Cliplet& clip, const Weak<StageObject>&) override { FollowTime(clip); }

  void OnBehaviourPause(const Cliplet& clip) override {
    const auto group = Group();
    if (group && PlayMode == TimelineGroupPlayMode::Normal) group->Pause();
    // In WithTime, brings the members to the time at which the clip stopped, which the last
    // processed frame may have missed.
    FollowTime(clip);
  }

 private:
  // Looked up anew on each call, because Binding is weak and the group may vanish during the clip.
  Weak<XClipletDirectorGroup> Group() const { return Cast<XClipletDirectorGroup>(Binding); }

  void FollowTime(const Cliplet& clip) const {
    const auto group = Group();
    if (!group || PlayMode != TimelineGroupPlayMode::WithTime) return;
    group->StopToTimeOneByOne(static_cast<float>(clip.GetTime()), Delay, DelayStep);
  }
};

void CommonDirectorGroupBehaviour::Describe(TypeBuilder<CommonDirectorGroupBehaviour>& type) {
  type.Field("PlayMode", &Self::PlayMode)
      .Field("PlayIndex", &Self::PlayIndex)
      .Field("OneByOne", &Self::OneByOne)
      .Field("Delay", &Self::Delay)
      .Field("DelayStep", &Self::DelayStep);
}

OSTREL_KIND_CLIP(CommonDirectorGroupClip, CommonDirectorGroupBehaviour, None)
OSTREL_KIND_TRACK(CommonDirectorGroupTrack, CommonDirectorGroupClip, XClipletDirectorGroup)

class CommonShowBlueprintBehaviour final : public BaseLoadClipletBehaviour {
  OSTREL_CLASS(CommonShowBlueprintBehaviour, BaseLoadClipletBehaviour, "TimelineEx.Common")

 protected:
  void OnLoadObjectComplete(const Weak<StageNode>& object, const std::string&) override {
    // The base class relies on this assignment. For a preload that arrives early it calls
    // ReleaseObject right afterwards, which hides and parks whatever ObjLoaded holds, so the
    // object is active only between the two calls.
    ObjLoaded = object;
    if (object) object->SetActive(true);
  }

  void OnReleaseObject() override {
    // A parked instance stays inactive until it is handed out again and OnLoadObjectComplete
    // activates it.
    if (ObjLoaded) ObjLoaded->SetActive(false);
  }
};

void CommonShowBlueprintBehaviour::Describe(TypeBuilder<CommonShowBlueprintBehaviour>&) {}

OSTREL_KIND_CLIP(CommonShowBlueprintClip, CommonShowBlueprintBehaviour, None)
OSTREL_KIND_TRACK(CommonShowBlueprintTrack, CommonShowBlueprintClip, Transform)

class CommonSliderBehaviour final : public BaseTweenClipletBehaviour {
  OSTREL_CLASS(CommonSliderBehaviour, BaseTweenClipletBehaviour, "TimelineEx.Common")

 public:
  void ProcessFrame(const Cliplet& clip, const Weak<StageObject>&) override { Show(clip); }
  // Without this the slider would stay at the last processed frame. In a linear clip of 2 seconds
  // whose last frame fell at 1.9, that is 0.95; a pause at time 2 shows 1.
  void OnBehaviourPause(const Cliplet& clip) override { Show(clip); }

 private:
  void Show(const Cliplet& clip) const {
    if (const auto slider = Cast<ui::OstrelSlider>(Binding)) {
      slider->SetAnimProgress(TimelineUtils::CalcProgress(clip, *this));
    }
  }
};

void CommonSliderBehaviour::Describe(TypeBuilder<CommonSliderBehaviour>&) {}

OSTREL_KIND_CLIP(CommonSliderClip, CommonSliderBehaviour, None)
OSTREL_KIND_TRACK(CommonSliderTrack, CommonSliderClip, ui::OstrelSlider)

class CommonTextNumberBehaviour final : public BaseClipletBehaviour {
  OSTREL_CLASS(CommonTextNumberBehaviour, BaseClipletBehaviour, "TimelineEx.Common")

 public:
  void ProcessFrame(const Cliplet& clip, const Weak<StageObject>&) override { Show(clip); }
  void OnBehaviourPause(const Cliplet& clip) override { Show(clip); }

 private:
  void Show(const Cliplet& clip) const {
    if (const auto number = Cast<ui::OstrelTextNumber>(Binding)) {
      // Hands over the bare share of time, with no tween: 1.5 seconds into a clip of 2 gives 0.75.
      number->SetProgress(TimelineUtils::LinearProgress(clip));
    }
  }
};

void CommonTextNumberBehaviour::Describe(TypeBuilder<CommonTextNumberBehaviour>&) {}

OSTREL_KIND_CLIP(CommonTextNumberClip, CommonTextNumberBehaviour, None)
OSTREL_KIND_TRACK(CommonTextNumberTrack, CommonTextNumberClip, ui::OstrelTextNumber)

void ShowTime(ClipletDirector& director, double time) {
  // Evaluate takes no time argument, so the time has to be set first.
  director.time = time;
  director.Evaluate();
}

// Maps clip time straight to nested time, without scaling one duration to the other: at clip time
// 1.5 the nested timeline shows 1.5. The mixer below takes over where no clip has weight.
class CommonSubTimelineBehaviour final : public BaseClipletBehaviour {
  OSTREL_CLASS(CommonSubTimelineBehaviour, BaseClipletBehaviour, "TimelineEx.Common")

 public:
  void ProcessFrame(const Cliplet& clip, const Weak<StageObject>&) override {
    if (const auto nested = Cast<ClipletDirector>(Binding)) ShowTime(*nested, clip.GetTime());
  }
};

void CommonSubTimelineBehaviour::Describe(TypeBuilder<CommonSubTimelineBehaviour>&) {}

OSTREL_KIND_CLIP(CommonSubTimelineClip, CommonSubTimelineBehaviour, None)

/// Outside the clips, holds the nested timeline at its first or its last frame.
class CommonSubTimelineMixerBehaviour final : public BaseClipletBehaviour {
  OSTREL_CLASS(CommonSubTimelineMixerBehaviour, BaseClipletBehaviour, "TimelineEx.Common")

 public:
  void ProcessFrame(const Cliplet& mixer, const Weak<StageObject>& bound) override {
    const auto nested = Cast<ClipletDirector>(bound);
    if (!nested || !Track) return;
    for (const Ref<Cliplet>& clip : mixer.Inputs()) {
      // A clip with weight sets the nested time in its own ProcessFrame, and a second time written
      // here would compete with it.
      if (clip->GetWeight() > 0) return;
    }
    float progress = 0;
    // Only the progress is needed, not the asset. For a nested duration of 8 it leads to time 0
    // before the first clip and to 8 after a clip, even if that clip was shorter than 8. A track
    // without clips gives 0.
    Track->FindNearestValue<CommonSubTimelineClip>(mixer.GetTime(), progress);
    ShowTime(*nested, nested->GetDuration() * progress);
  }
};

void CommonSubTimelineMixerBehaviour::Describe(TypeBuilder<CommonSubTimelineMixerBehaviour>&) {}

OSTREL_KIND_TRACK(CommonSubTimelineTrack, CommonSubTimelineClip, ClipletDirector,
                  CommonSubTimelineMixerBehaviour)

}  // namespace

void RegisterControlTracks() {
  Register<CommonDirectorGroupTrack, CommonDirectorGroupClip, CommonDirectorGroupBehaviour>();
  Register<CommonShowBlueprintTrack, CommonShowBlueprintClip, CommonShowBlueprintBehaviour>();
  Register<CommonSliderTrack, CommonSliderClip, CommonSliderBehaviour>();
  Register<CommonTextNumberTrack, CommonTextNumberClip, CommonTextNumberBehaviour>();
  Register<CommonSubTimelineTrack, CommonSubTimelineClip, CommonSubTimelineBehaviour>();
  // Supporting types: the enum is a field of the group kind, and the other two stand behind the
  // blueprint kind.
  Register<TimelineGroupPlayMode, TrackLoadData, BaseLoadClipletBehaviour>();
}

}  // namespace ostrel::presentation
