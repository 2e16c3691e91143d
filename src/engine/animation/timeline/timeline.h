#pragma once

#include <string>
#include <vector>

#include "engine/assets/asset.h"

// A timeline as it is authored. Directors share it; what changes during a play is in the graph.
namespace ostrel::engine {

class Cliplet;
class ClipletGraph;

/// What a clip does. Each kind of clip derives from it.
class ClipletAsset : public Object {
  OSTREL_CLASS(ClipletAsset, Object, "Stagehost")

 public:
  /// Whether its clips ease in and out, and cross-fade where they overlap.
  virtual bool CanBlend() const { return false; }
  virtual Ref<Cliplet> CreateCliplet(ClipletGraph& graph) = 0;
};

/// A span of a track, in seconds.
class TimelineClip final : public Object, public IAfterLoad {
  OSTREL_CLASS(TimelineClip, Object, "Stagehost")

 public:
  double start = 0;
  double duration = 0;
  /// An overlap with a neighbour takes the place of these.
  double easeIn = 0;
  double easeOut = 0;
  Ref<ClipletAsset> asset;

  double End() const { return start + duration; }
  void OnAfterLoad() override;
};

/// Clips that work on one object, which each director binds for itself.
class TimelineTrack : public Object, public IAfterLoad {
  OSTREL_CLASS(TimelineTrack, Object, "Stagehost")

 public:
  std::string name;
  /// In the order of their starts.
  std::vector<Ref<TimelineClip>> clips;

  /// The component that an authored binding to a node stands for.
  virtual const Type& BindingType() const = 0;
  /// Called before the instances of its clips are made.
  virtual Ref<Cliplet> CreateTrackMixer(ClipletGraph& graph) = 0;

  void OnAfterLoad() override;
};

class Timeline final : public DataAsset, public IAfterLoad {
  OSTREL_CLASS(Timeline, DataAsset, "Stagehost")

 public:
  std::vector<Ref<TimelineTrack>> tracks;

  /// To the end of its last clip, unless it is authored longer.
  double GetDuration() const { return duration_; }
  /// The first of that name.
  Ref<TimelineTrack> FindTrack(std::string_view name) const;

  void OnAfterLoad() override;

 private:
  double duration_ = 0;
};

}  // namespace ostrel::engine
