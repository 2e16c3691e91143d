#pragma once

#include "engine/scene/behaviour.h"

namespace ostrel::engine {

/// Fades the graphics at and below its node, and can shut them off from the pointer.
class CanvasGroup final : public Behaviour {
  OSTREL_CLASS(CanvasGroup, Behaviour, "Stagehost")

 public:
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float alpha);

  // A change of these calls OnCanvasGroupChanged in the subtree.
  bool GetInteractable() const { return interactable_; }
  void SetInteractable(bool interactable);
  bool GetBlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool blocks);
  bool GetIgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool ignore);

  /// What the enabled groups at and above a node come to.
  static bool AllowsInteraction(const Transform& transform);
  static bool AllowsRaycasts(const Transform& transform);

 protected:
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  static bool AllGroupsHave(const Transform& transform, bool CanvasGroup::* flag);
  void Changed();

  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace ostrel::engine
