/*
 * Keeps the alpha and the pointer flags of a group and answers, for a node, what the flags above
 * it add up to. The flags are looked up by climbing the parents and announce their changes,
 * whereas the batcher fetches the alpha itself.
 */
#include "engine/canvas/canvas_group.h"

#include "engine/canvas/canvas_system.h"
#include "engine/canvas/graphic.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {

// Limits to 0 up to 1, with NaN becoming 0. No notice is needed, as the batcher reads it at each
// update.
void CanvasGroup::SetAlpha(float alpha) { alpha_ = alpha > 0 ? std::min(alpha, 1.0f) : 0; }

void CanvasGroup::SetInteractable(bool interactable) {
  if (Change(interactable_, interactable)) Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool blocks) {
  if (Change(blocksRaycasts_, blocks)) Changed();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
  if (Change(ignoreParentGroups_, ignore)) Changed();
}

bool CanvasGroup::AllowsInteraction(const Transform& transform) {
  return AllGroupsHave(transform, &CanvasGroup::interactable_);
}

bool CanvasGroup::AllowsRaycasts(const Transform& transform) {
  return AllGroupsHave(transform, &CanvasGroup::blocksRaycasts_);
}

// One enabled group with the flag off is enough for a no. A group that ignores its parents still
// has its own say before the climb ends.
bool CanvasGroup::AllGroupsHave(const Transform& transform, bool CanvasGroup::* flag) {
  for (const Transform* at = &transform; at; at = at->GetParent().Get()) {
    const CanvasGroup* group = at->GetComponent<CanvasGroup>().Get();
    if (!group || !group->GetEnabled()) continue;
    if (!(group->*flag)) return false;
    if (group->ignoreParentGroups_) break;
  }
  return true;
}

void CanvasGroup::Changed() {
  if (!IsAwake()) return;
  // Enabling or disabling a group alters the list that the batcher gathers in its walk.
  CanvasSystem::StructureChanged();
  CanvasSystem::Broadcast(*this, &UIBehaviour::OnCanvasGroupChanged);
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& type) {
  type.Property("alpha", &Self::GetAlpha, &Self::SetAlpha).Stored();
  type.Property("interactable", &Self::GetInteractable, &Self::SetInteractable).Stored();
  type.Property("blocksRaycasts", &Self::GetBlocksRaycasts, &Self::SetBlocksRaycasts).Stored();
  type.Property("ignoreParentGroups", &Self::GetIgnoreParentGroups, &Self::SetIgnoreParentGroups)
      .Stored();
}

}  // namespace ostrel::engine
