#pragma once

#include <vector>

#include "engine/canvas/widgets/selectable.h"

namespace ostrel::engine {

class ToggleGroup;

/// A check box or, in a group, a radio button.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  OSTREL_CLASS(Toggle, Selectable, "Stagehost")

 public:
  enum class ToggleTransition { None, Fade };
  OSTREL_NESTED_ENUM(ToggleTransition, "Stagehost.Toggle", None, Fade)

  /// The check mark.
  Weak<Graphic> graphic;
  ToggleTransition toggleTransition = ToggleTransition::Fade;
  /// Raised inside the call that changes it, from code too.
  HandlerList<void(bool)> onValueChanged;

  bool GetIsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  const Weak<ToggleGroup>& GetGroup() const { return group_; }
  void SetGroup(const Weak<ToggleGroup>& group);

  void OnPointerClick(PointerEventData& event) override;
  void OnSubmit(BaseEventData& event) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(bool on, bool notify);
  void ShowMark(bool instant);
  void Join();
  void Leave();

  Weak<ToggleGroup> group_;
  bool isOn_ = false;
};

/// Keeps at most one of its enabled toggles on.
class ToggleGroup final : public UIBehaviour {
  OSTREL_CLASS(ToggleGroup, UIBehaviour, "Stagehost")

 public:
  /// Whether the one that is on can be switched off.
  bool allowSwitchOff = false;

 private:
  friend class Toggle;
  std::vector<Weak<Toggle>> members_;
};

}  // namespace ostrel::engine
