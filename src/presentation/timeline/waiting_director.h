#pragma once

#include <optional>

#include "presentation/timeline/base_track.h"

// The older family of director wrappers, whose playback can wait for objects that are not ready.
namespace ostrel::presentation {

class ClipletDirectorGroup;

/// Keeps what it has been told apart from the real playback, which a subclass supplies.
class BaseClipletDirector : public Behaviour {
  OSTREL_CLASS(BaseClipletDirector, Behaviour, "TimelineEx")

 public:
  // These two are for subclasses.
  bool IgnoreParent = false;
  Weak<BaseClipletDirector> Parent;
  /// None until it is awake.
  std::optional<std::vector<Ref<Object>>> WaitList;
  bool IsPlaying = false;
  bool IsWaiting = false;

  virtual bool IsPlayingReal() const { return IsPlaying; }

  void Play();
  void Resume();
  void Pause();
  void Stop();

  bool AddWait(const Ref<Object>& obj);
  bool RemoveWait(const Ref<Object>& obj);
  void ClearWait();

 protected:
  virtual void OnPlay() = 0;
  virtual void OnPause() = 0;
  virtual void OnResume() = 0;
  virtual void OnStop() = 0;
  virtual void OnAddWait() {}
  /// Starts a play that has been waiting, once nothing is left to wait for.
  virtual void OnRemoveWait();
  virtual void OnClearWait() {}

  void Awake() override { WaitList.emplace(); }
  void OnDestroy() override { ClearWait(); }
};

/// Wraps the ClipletDirector of its node. Without one, playback does nothing.
class ClipletDirectorEx : public Behaviour {
  OSTREL_CLASS(ClipletDirectorEx, Behaviour, "TimelineEx")

 public:
  bool IgnoreParentGroup = false;
  Weak<ClipletDirectorGroup> DirectorGroup;
  std::vector<Ref<BaseClipletBehaviour>> WaitList;
  bool IsPlaying = false;
  Weak<ClipletDirector> Director;

  bool IsWaiting() const { return !WaitList.empty(); }

  void Play(float delay);
  void Play() { Control(&ClipletDirector::Play, true); }
  void Pause() { Control(&ClipletDirector::Pause, false); }
  void Resume() { Control(&ClipletDirector::Resume, true); }
  void Stop() { Control(&ClipletDirector::Stop, false); }
  /// These show that moment, and then stop.
  void StopToStart() { ShowAndStop(0); }
  void StopToEnd() { ShowAndStop(Director ? Director->GetDuration() : 0); }

  /// Pauses the timeline until WaitResume has been called for every waiting behaviour.
  void WaitPlay(const Ref<BaseClipletBehaviour>& behaviour);
  void WaitResume(const Ref<BaseClipletBehaviour>& behaviour);
  /// Never resumes. Returns whether it was waiting.
  bool WaitRemove(const Ref<BaseClipletBehaviour>& behaviour);

 protected:
  void Awake() override { BindDirector(GetComponent<ClipletDirector>()); }
  void OnDestroy() override { UnbindDirector(); }

  virtual void BindDirector(const Weak<ClipletDirector>& director);
  virtual void UnbindDirector();
  virtual void OnPlayedReal(const Weak<ClipletDirector>&) {}
  virtual void OnPausedReal(const Weak<ClipletDirector>&) {}
  virtual void OnStoppedReal(const Weak<ClipletDirector>&) {}

 private:
  void Unsubscribe();
  void Control(void (ClipletDirector::*operation)(), bool playsOn);
  void ShowAndStop(double time);
};

/// Passes each operation on to the ClipletDirectorEx at and below its node.
class ClipletDirectorGroup final : public Behaviour {
  OSTREL_CLASS(ClipletDirectorGroup, Behaviour, "TimelineEx")

 public:
  using Member = Weak<ClipletDirectorEx>;

  std::vector<Member> SubDirectorExList;

  void AddSub(const Member& director) { SubDirectorExList.push_back(director); }
  /// An index beyond the end is an error.
  void AddSub(const Member& director, int index);
  void RemoveSub(const Member& director);
  void ClearSub() { SubDirectorExList.clear(); }

  /// Member i waits (i mod step), or (i / step) with its fraction, times the delay.
  void Play(float delay, float step, bool isMod);
  void Play(float delay);
  void Play() { TellAll(&ClipletDirectorEx::Play); }
  void Pause() { TellAll(&ClipletDirectorEx::Pause); }
  void Resume() { TellAll(&ClipletDirectorEx::Resume); }
  void Stop() { TellAll(&ClipletDirectorEx::Stop); }
  void StopToStart() { TellAll(&ClipletDirectorEx::StopToStart); }
  void StopToEnd() { TellAll(&ClipletDirectorEx::StopToEnd); }

 private:
  void TellAll(void (ClipletDirectorEx::*operation)());
};

}  // namespace ostrel::presentation
