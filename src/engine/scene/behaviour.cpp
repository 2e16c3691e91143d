/*
 * Handles the enabled flag of a component and the routines it has started, and leaves the life
 * cycle itself to LifeCycle.
 */
#include "engine/scene/behaviour.h"

#include "engine/scene/life_cycle.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

void Behaviour::SetEnabled(bool enabled) {
  // Setting the same value again does nothing. Before Awake only the flag is stored.
  if (std::exchange(enabled_, enabled) != enabled && isAwake_) LifeCycle::Refresh(*this);
}

Weak<Routine> Behaviour::StartFrameloop(Frameloop routine, std::string_view name) {
  if (IsTearingDown() || !GetNode() || !GetNode()->GetActiveInHierarchy()) {
    Console::LogError("A routine cannot start on " + GetName() + ", which is not active.");
    return nullptr;
  }
  const Ref<Routine> running = New<Routine>(*this, std::move(routine), name);
  // Listed before Begin, so a routine that calls StopAllFrameloops in its first stretch is itself
  // among those stopped.
  routines_.push_back(running);
  running->Begin();
  return running;
}

void Behaviour::StopFrameloop(const Weak<Routine>& routine) {
  if (const Ref<Routine> running = routine) running->Stop();
}

void Behaviour::StopFrameloop(std::string_view name) {
  // Walks a copy, so that changes to routines_ while a routine stops cannot upset the loop. Every
  // routine of that name is stopped, not just the first.
  for (const Weak<Routine>& routine : std::vector(routines_)) {
    if (routine && routine->name_ == name) StopFrameloop(routine);
  }
}

void Behaviour::StopAllFrameloops() {
  // The list is emptied first, so a routine started during the loop is not part of it.
  for (const Weak<Routine>& routine : std::exchange(routines_, {})) StopFrameloop(routine);
}

void Behaviour::Teardown() {
  LifeCycle::End(*this);
  Component::Teardown();
}

void Behaviour::Describe(TypeBuilder<Behaviour>& type) {
  type.Property("enabled", &Self::GetEnabled, &Self::SetEnabled)
      .Stored()
      .Property("isActiveAndEnabled", &Self::IsActiveAndEnabled)
      .Method("StartFrameloop",
              [](Behaviour& self, const Value& routine) {
                // No name is passed, so a routine started from a script has an empty one.
                return self.StartFrameloop(Frameloop::OfScript(routine));
              })
      .Method("StopFrameloop", Overload<const Weak<Routine>&>(&Self::StopFrameloop))
      .Method("StopAllFrameloops", &Self::StopAllFrameloops);
}

void UIBehaviour::Describe(TypeBuilder<UIBehaviour>& type) {
  type.Method("IsActive", &Self::IsActive);
}

}  // namespace ostrel::engine
