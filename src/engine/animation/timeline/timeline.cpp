/*
 * Checks and orders timeline data once it is loaded, so that the graph can rely on sorted clips
 * that have an asset, and on a known duration. The tracks have to be settled before their
 * timeline, which dereferences every clip to find the latest end.
 */
#include "engine/animation/timeline/timeline.h"

#include <algorithm>
#include <cmath>

#include "reflect/type_builder.h"

namespace ostrel::engine {

void ClipletAsset::Describe(TypeBuilder<ClipletAsset>&) {}

void TimelineClip::OnAfterLoad() {
  // A duration of 0 is accepted: such a clip gets its play and pause when a move passes its start.
  if (!std::isfinite(End()) || duration < 0) {
    Throw(ErrorKind::Format, "a clip needs a finite start, and a finite duration of 0 or more");
  }
}

void TimelineClip::Describe(TypeBuilder<TimelineClip>& type) {
  type.Hidden()
      .Field("start", &Self::start)
      .Field("duration", &Self::duration)
      .Field("easeIn", &Self::easeIn)
      .Field("easeOut", &Self::easeOut)
      .Field("asset", &Self::asset);
}

void TimelineTrack::OnAfterLoad() {
  std::erase_if(clips, [](const Ref<TimelineClip>& clip) { return !clip || !clip->asset; });
  // The graph blends each clip with its neighbours in this list, so the order matters. Clips with
  // equal starts keep their stored order.
  std::ranges::stable_sort(clips, {}, [](const Ref<TimelineClip>& clip) { return clip->start; });
}

void TimelineTrack::Describe(TypeBuilder<TimelineTrack>& type) {
  type.Field("name", &Self::name).ReadOnly().Field("clips", &Self::clips).Hidden();
}

Ref<TimelineTrack> Timeline::FindTrack(std::string_view name) const {
  for (const Ref<TimelineTrack>& track : tracks) {
    // Of several tracks with the same name, the first is found.
    if (track->name == name) return track;
  }
  return nullptr;
}

void Timeline::OnAfterLoad() {
  std::erase_if(tracks, [](const Ref<TimelineTrack>& track) { return !track; });
  for (const Ref<TimelineTrack>& track : tracks) {
    for (const Ref<TimelineClip>& clip : track->clips) duration_ = std::max(duration_, clip->End());
  }
}

void Timeline::Describe(TypeBuilder<Timeline>& type) {
  type.Field("tracks", &Self::tracks)
      .Hidden()
      .Field("duration", &Self::duration_)
      .ReadOnly()
      .Method("FindTrack", &Self::FindTrack);
}

}  // namespace ostrel::engine
