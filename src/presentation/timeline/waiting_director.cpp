/*
 * Lets a timeline be told to play while something still holds it back. BaseClipletDirector keeps
 * the wish in IsPlaying and the hold in IsWaiting, and removing the last waiter starts a play that
 * is still wanted. ClipletDirectorEx does the like around an engine director, which it pauses
 * while clip behaviours wait. On binding it joins a ClipletDirectorGroup found among its parents,
 * and the group passes operations on to its members.
 */
#include "presentation/timeline/waiting_director.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "core/scene/hierarchy.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

template <class Item>
bool Holds(const std::vector<Item>& items, const Item& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

bool Refuse(std::string_view warning) {
  core::Log::Warning(warning);
  return false;
}

/// The operations that a director and a group both have.
template <class T>
void DescribePlayback(TypeBuilder<T>& type) {
  type.Method("Play", Overload<>(&T::Play))
      .Method("Play", Overload<float>(&T::Play))
      .Method("Pause", &T::Pause)
      .Method("Resume", &T::Resume)
      .Method("Stop", &T::Stop)
      .Method("StopToStart", &T::StopToStart)
      .Method("StopToEnd", &T::StopToEnd);
}

}  // namespace

// The exchange records the wish even during a wait, so that OnRemoveWait can act on it later. A
// second Play finds the flag set and does nothing.
void BaseClipletDirector::Play() {
  if (!std::exchange(IsPlaying, true) && !IsWaiting) OnPlay();
}

// During a wait the resume is only recorded, and the release then goes through OnPlay, not
// OnResume.
void BaseClipletDirector::Resume() {
  if (!std::exchange(IsPlaying, true) && !IsWaiting) OnResume();
}

// Clearing the flag also cancels a play that is still waiting.
void BaseClipletDirector::Pause() {
  if (std::exchange(IsPlaying, false)) OnPause();
}

void BaseClipletDirector::Stop() {
  if (std::exchange(IsPlaying, false)) OnStop();
}

bool BaseClipletDirector::AddWait(const Ref<Object>& obj) {
  if (!WaitList) return Refuse("[BaseClipletDirector.AddWait] WaitList is null.");
  // An object is held once at most, so a single RemoveWait releases it.
  if (Holds(*WaitList, obj)) return Refuse("[BaseClipletDirector.AddWait] repeat add.");
  IsWaiting = true;
  WaitList->push_back(obj);
  OnAddWait();
  return true;
}

bool BaseClipletDirector::RemoveWait(const Ref<Object>& obj) {
  if (!WaitList) return Refuse("[BaseClipletDirector.RemoveWait] WaitList is null.");
  if (!std::erase(*WaitList, obj)) {
    return Refuse("[BaseClipletDirector.RemoveWait] obj is not exist.");
  }
  // Updated before the hook, which reads it. With two waiters, the first removal leaves it true
  // and the second clears it.
  IsWaiting = !WaitList->empty();
  OnRemoveWait();
  return true;
}

// A null list is no error here, unlike in AddWait and RemoveWait.
void BaseClipletDirector::ClearWait() {
  if (WaitList) WaitList->clear();
  IsWaiting = false;
  OnClearWait();
}

void BaseClipletDirector::OnRemoveWait() {
  // The last test keeps a playback that already runs from being started again.
  if (!IsWaiting && IsPlaying && !IsPlayingReal()) OnPlay();
}

void BaseClipletDirector::Describe(TypeBuilder<BaseClipletDirector>& type) {
  type.Hidden().Field("IgnoreParent", &Self::IgnoreParent).Field("Parent", &Self::Parent);
}

void ClipletDirectorEx::Play(float delay) {
  // A delay of 2 sets the clock to -2, so at normal speed the timeline reaches zero 2 seconds
  // later. A delay of -1.5 starts it 1.5 seconds in.
  if (Director) Director->time = Director->initialTime = -delay;
  Play();
}

void ClipletDirectorEx::WaitPlay(const Ref<BaseClipletBehaviour>& behaviour) {
  if (Holds(WaitList, behaviour)) return;
  WaitList.push_back(behaviour);
  // This goes straight to the engine director and does not clear IsPlaying here, since WaitResume
  // restarts only what is still meant to play.
  if (Director) Director->Pause();
}

void ClipletDirectorEx::WaitResume(const Ref<BaseClipletBehaviour>& behaviour) {
  // WaitRemove stands first, so the behaviour leaves the list whatever the other tests say. One
  // that was not waiting resumes nothing, and with two waiters only the second release plays.
  if (WaitRemove(behaviour) && IsPlaying && !IsWaiting() && Director && !Director->IsPlaying()) {
    Director->Play();
  }
}

bool ClipletDirectorEx::WaitRemove(const Ref<BaseClipletBehaviour>& behaviour) {
  return std::erase(WaitList, behaviour) > 0;
}

void ClipletDirectorEx::BindDirector(const Weak<ClipletDirector>& director) {
  Director = director;
  if (!Director) return;
  // A director that plays on awake starts without a call to Play here, so its setting gives the
  // first state.
  IsPlaying = Director->playOnAwake;
  // Removing before adding keeps a repeated bind to the same director from hearing each event
  // twice.
  Unsubscribe();
  Director->played.Add(Bind(this, &Self::OnPlayedReal));
  Director->paused.Add(Bind(this, &Self::OnPausedReal));
  Director->stopped.Add(Bind(this, &Self::OnStoppedReal));
  if (IgnoreParentGroup) return;
  DirectorGroup = core::StageNodeExtends::FindComponentInParent<ClipletDirectorGroup>(*GetNode());
  if (DirectorGroup) DirectorGroup->AddSub(this);
}

void ClipletDirectorEx::UnbindDirector() {
  if (Director) Unsubscribe();
  if (DirectorGroup) DirectorGroup->RemoveSub(this);
}

// Needs a live Director, which both callers check first.
void ClipletDirectorEx::Unsubscribe() {
  Director->played.Remove(Bind(this, &Self::OnPlayedReal));
  Director->paused.Remove(Bind(this, &Self::OnPausedReal));
  Director->stopped.Remove(Bind(this, &Self::OnStoppedReal));
}

void ClipletDirectorEx::Control(void (ClipletDirector::*operation)(), bool playsOn) {
  if (!Director) return;
  // Set before the call, so that a handler run by the operation finds the new state.
  IsPlaying = playsOn;
  (Director.Get()->*operation)();
}

void ClipletDirectorEx::ShowAndStop(double time) {
  if (!Director) return;
  Director->time = time;
  Director->Evaluate();
  Stop();
}

void ClipletDirectorEx::Describe(TypeBuilder<ClipletDirectorEx>& type) {
  DescribePlayback(type);
  type.Field("IgnoreParentGroup", &Self::IgnoreParentGroup)
      .Property("Director", [](Self& self) { return self.Director; })
      .Property("IsWaiting", &Self::IsWaiting)
      .Property(
          "InitialTime", [](Self& self) { return self.Director->initialTime; },
          [](Self& self, double time) { self.Director->initialTime = time; })
      .Property(
          "Time", [](Self& self) { return self.Director->time; },
          [](Self& self, double time) { self.Director->time = time; })
      .Method("WaitPlay", &Self::WaitPlay)
      .Method("WaitResume", &Self::WaitResume)
      .Method("WaitRemove",
              [](Self& self, const Ref<BaseClipletBehaviour>& waiter) { self.WaitRemove(waiter); });
}

void ClipletDirectorGroup::AddSub(const Member& director, int index) {
  // The index may equal the size, which appends: a list of 3 takes 0 to 3.
  CheckedIndex(index, SubDirectorExList.size() + 1);
  SubDirectorExList.insert(SubDirectorExList.begin() + index, director);
}

void ClipletDirectorGroup::RemoveSub(const Member& director) {
  const auto found = std::find(SubDirectorExList.begin(), SubDirectorExList.end(), director);
  if (found != SubDirectorExList.end()) SubDirectorExList.erase(found);
}

void ClipletDirectorGroup::Play(float delay, float step, bool isMod) {
  // A zero step would divide by zero below, so it counts as 1.
  if (step == 0) step = 1;
  float place = 0;
  for (const Member& member : std::vector(SubDirectorExList)) {
    // With a delay of 0.5 and a step of 2, four members get delays of 0, 0.25, 0.5 and 0.75, or
    // with isMod 0, 0.5, 0 and 0.5. A missing member still takes up its place.
    if (member) member->Play((isMod ? std::fmod(place, step) : place / step) * delay);
    ++place;
  }
}

void ClipletDirectorGroup::Play(float delay) {
  for (const Member& member : std::vector(SubDirectorExList)) {
    if (member) member->Play(delay);
  }
}

void ClipletDirectorGroup::TellAll(void (ClipletDirectorEx::*operation)()) {
  // A copy, since a member's handlers may change the list.
  for (const Member& member : std::vector(SubDirectorExList)) {
    if (member) (member.Get()->*operation)();
  }
}

void ClipletDirectorGroup::Describe(TypeBuilder<ClipletDirectorGroup>& type) {
  DescribePlayback(type);
  // The list is transient: members add themselves in BindDirector.
  type.Field("SubDirectorExList", &Self::SubDirectorExList)
      .Transient()
      .Method("Play", Overload<float, float, bool>(&Self::Play))
      .Method("AddSub", Overload<const Member&>(&Self::AddSub))
      .Method("AddSub", Overload<const Member&, int>(&Self::AddSub))
      .Method("RemoveSub", &Self::RemoveSub)
      .Method("ClearSub", &Self::ClearSub);
}

}  // namespace ostrel::presentation
