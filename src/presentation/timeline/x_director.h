#pragma once

#include <optional>

#include "engine/animation/timeline/cliplet_director.h"

namespace ostrel::presentation {

class XClipletDirectorGroup;

/// One vocabulary for a timeline and for a group of them. An index picks among a director's
/// timelines, and a negative start time is a delay.
class IXClipletDirector {
  OSTREL_INTERFACE(IXClipletDirector, "TimelineEx")

 public:
  virtual void Play() = 0;
  virtual void Play(int index) = 0;
  virtual void PlayByStartTime(float time) = 0;
  virtual void PlayByStartTime(float time, int index) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  /// These stop, and then show that moment.
  virtual void StopToTime(float time) = 0;
  virtual void StopToStart() = 0;
  virtual void StopToEnd() = 0;
};

/// A member of the nearest group above its node, for as long as it is enabled.
class XBaseClipletDirector : public Behaviour, public IXClipletDirector {
  OSTREL_CLASS(XBaseClipletDirector, Behaviour, "TimelineEx")

 public:
  bool IgnoreParentGroup = false;
  bool PlayOnAwake = false;
  int CurIndex = 0;
  /// What it was last told; it stays true when the timeline ends by itself.
  bool IsPlaying = false;
  Weak<XClipletDirectorGroup> Parent;

  virtual bool IsEnable() const;
  virtual double GetTime() const = 0;
  virtual void SetTime(double time) = 0;
  virtual double GetDuration() const = 0;
  virtual void SetPlayIndex(int index) = 0;

  void StopToStart() override { StopToTime(0); }

 protected:
  void Awake() override { OnInit(); }
  void OnEnable() override;
  void OnDisable() override;

  virtual void OnInit() {}
  virtual void OnBind() { BindParent(); }
  virtual void OnUnbind() { UnbindParent(); }
  virtual void TryPlayOnAwake() = 0;
  void BindParent();
  void UnbindParent();

 private:
  friend class XClipletDirectorGroup;

  /// The groups that start once this, the last of their members, has joined.
  std::vector<Weak<XClipletDirectorGroup>> waitingGroups_;
};

/// Wraps the ClipletDirector of its node. Without one, every operation does nothing.
class XClipletDirector final : public XBaseClipletDirector {
  OSTREL_CLASS(XClipletDirector, XBaseClipletDirector, "TimelineEx")

 public:
  std::vector<Ref<Timeline>> ClipletList;
  /// Runs at every stop, those of StopToTime too, until it is replaced or this is disabled.
  Callback<void()> ActionFinish;
  Weak<ClipletDirector> UDirector;

  bool IsEnable() const override { return UDirector && Super::IsEnable(); }
  bool IsRealPlaying() const { return UDirector && UDirector->IsPlaying(); }
  double GetInitialTime() const { return UDirector ? UDirector->initialTime : 0; }
  double GetTime() const override { return UDirector ? UDirector->time : 0; }
  void SetTime(double time) override;
  double GetDuration() const override { return UDirector ? UDirector->GetDuration() : 0; }
  /// An index out of range changes only CurIndex.
  void SetPlayIndex(int index) override;

  void Play() override { Control(&ClipletDirector::Play, true); }
  void Play(int index) override;
  void PlayByStartTime(float time) override;
  void PlayByStartTime(float time, int index) override;
  void Pause() override { Control(&ClipletDirector::Pause, false); }
  void Resume() override { Control(&ClipletDirector::Resume, true); }
  void Stop() override { Control(&ClipletDirector::Stop, false); }
  void StopToTime(float time) override { StopAndShow(time); }
  void StopToEnd() override { StopAndShow(GetDuration()); }

  void AddCallbackFinish(const Callback<void()>& action) { ActionFinish = action; }
  Ref<TimelineTrack> FindTrack(std::string_view trackName) const;
  /// False without such a track.
  bool SetGenericBinding(std::string_view trackName, const Weak<StageObject>& value);

 protected:
  void OnDisable() override;
  void OnBind() override;
  void TryPlayOnAwake() override;

 private:
  void BindDirector();
  void OnPlayFinish(const Weak<ClipletDirector>& director);
  void Control(void (ClipletDirector::*operation)(), bool playsOn);
  void SetStartTime(float time);
  void StopAndShow(double time);
};

/// Passes each operation on to its members, in the order of their joining.
class XClipletDirectorGroup final : public XBaseClipletDirector {
  OSTREL_CLASS(XClipletDirectorGroup, XBaseClipletDirector, "TimelineEx")

 public:
  using Members = std::vector<Weak<XBaseClipletDirector>>;

  /// None until it is awake, and its operations do nothing until then.
  const std::optional<Members>& GetSubDirector() const { return SubDirector; }
  double GetTime() const override { return Time_; }
  void SetTime(double time) override { Time_ = time; }
  /// That of its longest member.
  double GetDuration() const override;
  void SetPlayIndex(int index) override;

  void Play() override;
  void Play(int index) override;
  void PlayByStartTime(float time) override;
  void PlayByStartTime(float time, int index) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  void StopToTime(float time) override;
  void StopToEnd() override;

  /// In batches of `step` members, `delay` seconds apart. The group's own clock is not touched.
  void PlayOneByOne(float delay, uint32_t step);
  void StopToTimeOneByOne(float time, float delay, uint32_t step);

  /// The new member is stopped at the group's time, even when the group is playing. A group that
  /// would contain itself is an Argument error.
  void AddClipletDirector(XBaseClipletDirector& director);
  void RemoveClipletDirector(const Weak<XBaseClipletDirector>& director);
  void ClearList();

 protected:
  void OnInit() override { SubDirector.emplace(); }
  void Update() override;
  void OnDisable() override;
  void TryPlayOnAwake() override;

 private:
  friend class XBaseClipletDirector;

  void PlayIfWaiting();
  bool Reaches(const XBaseClipletDirector& director) const;
  /// Gives each live member, with its place. Returns whether the list exists.
  template <class Visit>
  bool VisitMembers(Visit&& visit) const;
  void SetClock(double time, bool isPlaying);

  std::optional<Members> SubDirector;
  double Time_ = 0;
  bool isWaitingForMembers_ = false;
};

}  // namespace ostrel::presentation
