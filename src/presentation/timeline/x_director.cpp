/*
 * Drives one timeline, or a tree of groups of them, through the same play, pause and stop
 * operations. A director joins the group above it when it is enabled, which stops it at the
 * group's time, and leaves it when it is disabled. A group hands each operation to its members
 * through VisitMembers and then sets its own clock, which Update moves on while it plays. A group
 * that starts by itself may have to wait for members that are not enabled yet, so it leaves a
 * reference with the last of them, whose OnEnable then starts it.
 */
#include "presentation/timeline/x_director.h"

#include <algorithm>

#include "core/scene/hierarchy.h"
#include "engine/scene/game_time.h"
#include "host/lua_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

// The integer division makes the batches: with a step of 2 and a delay of 0.5, places 0 and 1 give
// 0, places 2 and 3 give 0.5, and place 4 gives 1. A step of 0 counts as 1, which avoids a
// division by zero.
float StaggerOf(size_t place, float delay, uint32_t step) {
  return static_cast<float>(place / std::max(step, 1u)) * delay;
}

}  // namespace

void IXClipletDirector::Describe(TypeBuilder<IXClipletDirector>& type) {
  type.Method("Play", Overload<>(&Self::Play))
      .Method("Play", Overload<int>(&Self::Play))
      .Method("PlayByStartTime", Overload<float>(&Self::PlayByStartTime))
      .Method("PlayByStartTime", Overload<float, int>(&Self::PlayByStartTime))
      .Method("Pause", &Self::Pause)
      .Method("Resume", &Self::Resume)
      .Method("Stop", &Self::Stop)
      .Method("StopToTime", &Self::StopToTime)
      .Method("StopToStart", &Self::StopToStart)
      .Method("StopToEnd", &Self::StopToEnd);
}

bool XBaseClipletDirector::IsEnable() const {
  return !IsDestroyed() && GetEnabled() && GetNode()->GetActiveInHierarchy();
}

// The order matters. Joining a group stops this director, so binding comes before any play, and
// the waiting groups come last, when this is already a member that their Play can reach.
void XBaseClipletDirector::OnEnable() {
  OnBind();
  TryPlayOnAwake();
  // The exchange empties the list first, so each group is told once and a handler may add to the
  // list during the loop.
  for (const Weak<XClipletDirectorGroup>& group : std::exchange(waitingGroups_, {})) {
    if (group) group->PlayIfWaiting();
  }
}

void XBaseClipletDirector::OnDisable() {
  Pause();
  OnUnbind();
}

void XBaseClipletDirector::BindParent() {
  // The qualified call passes over the override, so an XClipletDirector joins its group even when
  // it has no ClipletDirector.
  if (!XBaseClipletDirector::IsEnable() || IgnoreParentGroup) return;
  Parent = core::StageNodeExtends::FindComponentInParent<XClipletDirectorGroup>(*GetNode(), false);
  if (Parent) Parent->AddClipletDirector(*this);
}

void XBaseClipletDirector::UnbindParent() {
  if (Parent) Parent->RemoveClipletDirector(this);
  Parent.Reset();
}

void XBaseClipletDirector::Describe(TypeBuilder<XBaseClipletDirector>& type) {
  type.Implements<IXClipletDirector>()
      .Field("IgnoreParentGroup", &Self::IgnoreParentGroup)
      .Field("PlayOnAwake", &Self::PlayOnAwake)
      .Property("CurIndex", [](Self& self) { return self.CurIndex; })
      .Property("IsPlaying", [](Self& self) { return self.IsPlaying; })
      .Property("IsEnable", &Self::IsEnable)
      .Property("Time", &Self::GetTime)
      .Property("Duration", &Self::GetDuration)
      .Method("SetPlayIndex", &Self::SetPlayIndex);
}

void XClipletDirector::SetTime(double time) {
  if (UDirector) UDirector->time = time;
}

void XClipletDirector::SetPlayIndex(int index) {
  CurIndex = index;
  // With two timelines, index 2 leaves the present one in place, and Play(2) then plays that one.
  if (UDirector && index >= 0 && index < std::ssize(ClipletList)) {
    UDirector->SetTimeline(ClipletList[index]);
  }
}

void XClipletDirector::Play(int index) {
  if (!IsEnable()) return;
  SetPlayIndex(index);
  Play();
}

void XClipletDirector::PlayByStartTime(float time) {
  SetStartTime(time);
  Play();
}

void XClipletDirector::PlayByStartTime(float time, int index) {
  SetStartTime(time);
  Play(index);
}

Ref<TimelineTrack> XClipletDirector::FindTrack(std::string_view trackName) const {
  if (!UDirector || !UDirector->GetTimeline()) return nullptr;
  return UDirector->GetTimeline()->FindTrack(trackName);
}

bool XClipletDirector::SetGenericBinding(std::string_view trackName,
                                         const Weak<StageObject>& value) {
  const Ref<TimelineTrack> track = FindTrack(trackName);
  // A track is found only through UDirector, so the pointer needs no test of its own here.
  if (track) UDirector->SetGenericBinding(*track, value);
  return static_cast<bool>(track);
}

void XClipletDirector::OnDisable() {
  // Dropped for good: whoever wants it after the next enabling must add it again.
  ActionFinish.Reset();
  // Pause would do nothing, since IsEnable is false by now.
  IsPlaying = false;
  if (UDirector) UDirector->Pause();
  OnUnbind();
}

void XClipletDirector::OnBind() {
  // Must come before BindParent, because joining a group calls SetPlayIndex and StopToTime on this
  // director, and both need UDirector.
  BindDirector();
  BindParent();
}

void XClipletDirector::TryPlayOnAwake() {
  // With a parent, starting is left to the group.
  if (!Parent && PlayOnAwake) Play();
}

void XClipletDirector::BindDirector() {
  // UDirector outlives disabling, so the steps below run again only if it was never found or has
  // been destroyed.
  if (UDirector) return;
  UDirector = GetComponent<ClipletDirector>();
  const Ref<ClipletDirector> director = UDirector;
  if (!director) return;
  // Stopped before the handler is added, so this stop does not reach OnPlayFinish.
  director->Stop();
  director->playOnAwake = false;
  director->stopped.Remove(Bind(this, &Self::OnPlayFinish));
  director->stopped.Add(Bind(this, &Self::OnPlayFinish));
}

void XClipletDirector::OnPlayFinish(const Weak<ClipletDirector>&) {
  if (host::LuaManager::IsActive()) ActionFinish();
}

void XClipletDirector::Control(void (ClipletDirector::*operation)(), bool playsOn) {
  // This also proves that UDirector is set, which the call below relies on.
  if (!IsEnable()) return;
  // Set first, so that a handler which plays or stops has the last word.
  IsPlaying = playsOn;
  (UDirector.Get()->*operation)();
}

void XClipletDirector::SetStartTime(float time) {
  if (IsEnable()) UDirector->time = UDirector->initialTime = time;
}

void XClipletDirector::StopAndShow(double time) {
  if (!IsEnable()) return;
  Stop();
  SetTime(time);
  // Stop may run ActionFinish, which can destroy the ClipletDirector, so it is tested again.
  if (UDirector) UDirector->Evaluate();
}

void XClipletDirector::Describe(TypeBuilder<XClipletDirector>& type) {
  type.Field("ClipletList", &Self::ClipletList)
      .Field("ActionFinish", &Self::ActionFinish)
      .Hidden()
      .Property("IsRealPlaying", &Self::IsRealPlaying)
      .Property("InitialTime", &Self::GetInitialTime)
      .Method("AddCallbackFinish", &Self::AddCallbackFinish)
      .Method("SetGenericBinding", &Self::SetGenericBinding);
}

template <class Visit>
bool XClipletDirectorGroup::VisitMembers(Visit&& visit) const {
  if (!SubDirector) return false;
  // A member's handlers may change the list.
  const Members members = *SubDirector;
  // Each member is tested just before its visit, so one destroyed by an earlier visit is skipped.
  // Dead entries keep their place: of three with the middle one gone, the others get 0 and 2.
  for (size_t place = 0; place < members.size(); ++place) {
    if (members[place]) visit(*members[place], place);
  }
  // True for an empty list too, so a group without members still runs its clock.
  return true;
}

double XClipletDirectorGroup::GetDuration() const {
  double longest = 0;
  VisitMembers([&](auto& member, size_t) { longest = std::max(longest, member.GetDuration()); });
  return longest;
}

// The index is kept for members that join later; AddClipletDirector passes it on.
void XClipletDirectorGroup::SetPlayIndex(int index) {
  if (VisitMembers([=](auto& member, size_t) { member.SetPlayIndex(index); })) CurIndex = index;
}

// The group does not ask its own IsEnable; each XClipletDirector below asks for itself. The clock
// is set last, so a handler run by a member still sees the old time.
void XClipletDirectorGroup::Play() {
  if (VisitMembers([](auto& member, size_t) { member.Play(); })) SetClock(0, true);
}

void XClipletDirectorGroup::Play(int index) {
  if (!VisitMembers([=](auto& member, size_t) { member.Play(index); })) return;
  CurIndex = index;
  SetClock(0, true);
}

void XClipletDirectorGroup::PlayByStartTime(float time) {
  if (!VisitMembers([=](auto& member, size_t) { member.PlayByStartTime(time); })) return;
  // A start of -0.5 puts the clock at -0.5, and it reaches 0 as the delay runs out.
  SetClock(time, true);
}

void XClipletDirectorGroup::PlayByStartTime(float time, int index) {
  if (!VisitMembers([=](auto& member, size_t) { member.PlayByStartTime(time, index); })) return;
  CurIndex = index;
  SetClock(time, true);
}

void XClipletDirectorGroup::Pause() {
  if (VisitMembers([](auto& member, size_t) { member.Pause(); })) IsPlaying = false;
}

void XClipletDirectorGroup::Resume() {
  if (VisitMembers([](auto& member, size_t) { member.Resume(); })) IsPlaying = true;
}

void XClipletDirectorGroup::Stop() {
  if (VisitMembers([](auto& member, size_t) { member.Stop(); })) SetClock(0, false);
}

void XClipletDirectorGroup::StopToTime(float time) {
  if (VisitMembers([=](auto& member, size_t) { member.StopToTime(time); })) SetClock(time, false);
}

void XClipletDirectorGroup::StopToEnd() {
  if (!VisitMembers([](auto& member, size_t) { member.StopToEnd(); })) return;
  // Each member shows its own end. With members of 2 and 5 seconds the clock stands at 5.
  SetClock(GetDuration(), false);
}

// The stagger is negated to make a delay: with a step of 1 and a delay of 0.2, the third member
// starts at -0.4.
void XClipletDirectorGroup::PlayOneByOne(float delay, uint32_t step) {
  VisitMembers(
      [=](auto& member, size_t place) { member.PlayByStartTime(-StaggerOf(place, delay, step)); });
}

void XClipletDirectorGroup::StopToTimeOneByOne(float time, float delay, uint32_t step) {
  VisitMembers(
      [=](auto& member, size_t place) { member.StopToTime(time - StaggerOf(place, delay, step)); });
}

void XClipletDirectorGroup::AddClipletDirector(XBaseClipletDirector& director) {
  if (!SubDirector) return;
  // Reaches counts the group itself, so adding a group to itself is refused as well. A cycle would
  // make VisitMembers recurse without end.
  if (const auto* group = Cast<XClipletDirectorGroup>(&director); group && group->Reaches(*this)) {
    Throw(ErrorKind::Argument, "a director group cannot contain itself");
  }
  // The place of a dead member is filled before the list grows.
  const auto gap = std::ranges::find_if(*SubDirector, [](const auto& member) { return !member; });
  (gap == SubDirector->end() ? SubDirector->emplace_back() : *gap) = &director;
  // The index comes first, since it chooses the timeline that StopToTime then shows.
  director.SetPlayIndex(CurIndex);
  director.StopToTime(static_cast<float>(Time_));
}

void XClipletDirectorGroup::RemoveClipletDirector(const Weak<XBaseClipletDirector>& director) {
  if (!SubDirector) return;
  const auto found = std::find(SubDirector->begin(), SubDirector->end(), director);
  if (found != SubDirector->end()) SubDirector->erase(found);
}

void XClipletDirectorGroup::ClearList() {
  if (SubDirector) SubDirector->clear();
}

void XClipletDirectorGroup::Update() {
  // The member that it waited for may have been disabled before it could join.
  PlayIfWaiting();
  if (IsPlaying) Time_ += Time::DeltaTime();
}

void XClipletDirectorGroup::OnDisable() {
  // A member may still hold a reference to this group; with the flag down, its PlayIfWaiting does
  // nothing.
  isWaitingForMembers_ = false;
  // Cleared before Super pauses, so that pause reaches no member and only turns IsPlaying off.
  ClearList();
  Super::OnDisable();
}

void XClipletDirectorGroup::TryPlayOnAwake() {
  if (!PlayOnAwake) return;
  // Parents are enabled first, and a member that joined later would be stopped.
  const Members below = GetComponentsInChildren<XBaseClipletDirector>();
  // Searched from the back: with one director active and two still to come, the second of those
  // gets the reference.
  const auto last = std::find_if(below.rbegin(), below.rend(), [](const auto& director) {
    return director->GetEnabled() && !director->IsActiveAndEnabled();
  });
  if (last == below.rend()) return Play();
  isWaitingForMembers_ = true;
  (*last)->waitingGroups_.emplace_back(this);
}

void XClipletDirectorGroup::PlayIfWaiting() {
  // The flag falls before Play, so the awaited member and Update cannot both start the group.
  if (std::exchange(isWaitingForMembers_, false)) Play();
}

bool XClipletDirectorGroup::Reaches(const XBaseClipletDirector& director) const {
  bool found = this == &director;
  VisitMembers([&](auto& member, size_t) {
    const auto* group = Cast<XClipletDirectorGroup>(&member);
    // A visit cannot end early, so once found is true the deeper searches are skipped.
    found = found || (group && group->Reaches(director));
  });
  return found;
}

void XClipletDirectorGroup::SetClock(double time, bool isPlaying) {
  Time_ = time;
  IsPlaying = isPlaying;
}

void XClipletDirectorGroup::Describe(TypeBuilder<XClipletDirectorGroup>& type) {
  type.Property("SubDirector", &Self::GetSubDirector)
      .Method("PlayOneByOne", &Self::PlayOneByOne)
      .Method("StopToTimeOneByOne", &Self::StopToTimeOneByOne)
      .Method("AddClipletDirector", &Self::AddClipletDirector)
      .Method("RemoveClipletDirector", &Self::RemoveClipletDirector)
      .Method("ClearList", &Self::ClearList);
}

}  // namespace ostrel::presentation
