#pragma once

#include <string>

#include "engine/input/event_data.h"
#include "engine/math/color.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class Graphic;
class Image;
class Sprite;

struct ColorBlock {
  OSTREL_STRUCT(ColorBlock, "Stagehost")

  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float fadeDuration = 0.1f;
};

struct SpriteState {
  OSTREL_STRUCT(SpriteState, "Stagehost")

  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> selectedSprite;
  Ref<Sprite> disabledSprite;
};

/// The base of the widgets that show a state and that the arrow keys move between. One that is not
/// interactable still gets its events, and decides for itself.
class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
  OSTREL_CLASS(Selectable, UIBehaviour, "Stagehost")

 public:
  /// Animation plays the state of the node's animator that is named like the SelectionState.
  enum class Transition { None, ColorTint, SpriteSwap, Animation };
  OSTREL_NESTED_ENUM(Transition, "Stagehost.Selectable", None, ColorTint, SpriteSwap, Animation)
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
  OSTREL_NESTED_ENUM(SelectionState, "Stagehost.Selectable", Normal, Highlighted, Pressed, Selected,
                     Disabled)

  bool GetInteractable() const { return interactable_; }
  virtual void SetInteractable(bool interactable);
  /// Its own flag, and the canvas groups above it.
  virtual bool IsInteractable() const;

  Transition GetTransition() const { return transition_; }
  void SetTransition(Transition transition);
  const ColorBlock& GetColors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  const SpriteState& GetSpriteState() const { return spriteState_; }
  void SetSpriteState(const SpriteState& sprites);

  /// What shows the state; the graphic of its own node unless set.
  const Weak<Graphic>& GetTargetGraphic() const { return targetGraphic_; }
  void SetTargetGraphic(const Weak<Graphic>& graphic);
  Weak<Image> GetImage() const;

  void Select();
  /// The nearest interactable one in that direction on the screen.
  Weak<Selectable> FindSelectable(Vector2 direction) const;

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnSelect(BaseEventData& event) override;
  void OnDeselect(BaseEventData& event) override;
  void OnMove(AxisEventData& event) override;
  void OnCanvasGroupChanged() override { ShowState(); }

 protected:
  SelectionState CurrentSelectionState() const;
  bool IsPressed() const { return CurrentSelectionState() == SelectionState::Pressed; }
  bool IsUsable() const { return IsActive() && IsInteractable(); }
  /// Whether it acts on this pointer: the left button or a finger, while it is usable.
  bool Accepts(const PointerEventData& event) const { return event.IsLeftButton() && IsUsable(); }

  /// Called whenever the state may have changed.
  virtual void DoStateTransition(SelectionState state, bool instant);
  void ShowState(bool instant = false);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override { ShowState(); }

 private:
  void ClearLook();

  Weak<Graphic> targetGraphic_;
  ColorBlock colors_;
  SpriteState spriteState_;
  Transition transition_ = Transition::ColorTint;
  bool interactable_ = true;
  bool isPointerInside_ = false;
  bool isPointerDown_ = false;
  bool hasSelection_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  OSTREL_CLASS(Button, Selectable, "Stagehost")

 public:
  HandlerList<void()> onClick;

  void OnPointerClick(PointerEventData& event) override;
  /// Raises onClick, and looks pressed for a moment.
  void OnSubmit(BaseEventData& event) override;

 private:
  Frameloop ShowPress();
};

}  // namespace ostrel::engine
