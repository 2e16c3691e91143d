#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/widgets/selectable.h"
#include "ui/text/text_interface.h"

namespace ostrel::engine {
class Shadow;
}

namespace ostrel::ui {

class OstrelText;

/// The game's button: it has a click sound, a hook that hears every click, an event for clicks
/// while it is greyed out, and an object and a label style for each look.
class OstrelButton : public Button {
  OSTREL_CLASS(OstrelButton, Button, "")

 public:
  static constexpr std::string_view DEFAULT_CLICK_AUDIO_PATH = "Audio/Sound/SimpleButton";

  enum class TextStateType { None, Control };
  OSTREL_NESTED_ENUM(TextStateType, "OstrelButton", None, Control)

  /// A look of the label. A switch says whether its group of values is applied; the label's own
  /// switches are never written.
  struct FontStyle {
    OSTREL_STRUCT(FontStyle, "OstrelButton")

    static FontStyle DEFAULT();
    /// The switches do not count, and colours and distances compare approximately.
    bool Equals(const FontStyle& other) const;

    bool controlBestFit = false;
    bool controlOutline = false;
    bool controlShadow = false;
    bool controlGradient = false;
    int fontSize = 0;
    int minSize = 0;
    int maxSize = 0;
    Color fontColor{0, 0, 0, 0};
    int outLineSize = 0;
    Color outLineColor{0, 0, 0, 0};
    Vector2 shadowSize;
    Color shadowColor{0, 0, 0, 0};
    Color topColor{0, 0, 0, 0};
    Color bottomColor{0, 0, 0, 0};
    Ref<Material> material;
    OstrelFontStyles fontStyle{};
    OstrelTextAlignmentOptions alignment{};
  };

  using OnClickButton = Callback<void(const std::string& dottedPath)>;
  using LuaCallBack = Callback<OptionalText(const std::string& soundPath)>;

  /// False during the frame in which a click is being relayed to what lies below.
  static inline bool NormalClick = true;
  /// Hears every click first, even on a button that is disabled.
  static inline OnClickButton OnGlobalClick;
  /// The app fills this in, since sound lies above the widgets.
  static inline void (*playClickAudio)(Component* button, std::string path) = nullptr;

  /// The hook gives the sound to play in place of a button's own.
  static void SetLuaCallback(LuaCallBack fixFunc) { FIX_FUNC = std::move(fixFunc); }

  /// A disabled button raises OnDisableClick, unless `entirely` lets the pointer through it.
  virtual void SetEnable(bool enable, bool entirely);

  /// None when the label is of another kind.
  OstrelText* GetText() const;
  IOstrelText* GetIText() const;
  void SetIText(IOstrelText* label);
  virtual void SetText(std::string_view label);
  /// Applies the normal style, if the button controls its label and has one.
  void CheckChange();

  /// The names of the nodes from the root down to its own, with dots between them.
  std::string GetName_() const;

  /// The sound and the listeners, whatever the button's state.
  virtual void OnClickInvoke();
  void OnPointerClick(PointerEventData& event) override;
  /// Raises onClick twice, which scripts expect.
  void OnSubmit(BaseEventData& event) override;

 protected:
  virtual void OnClickHandle();
  virtual void OnDisableClickInvoke() { mOnDisableClick(); }

  void DoStateTransition(SelectionState state, bool instant) override;
  virtual void DoTransitionObj(SelectionState state, bool instant);
  virtual void DoTransitionText(SelectionState state, bool instant);

  // These take a style from the label.
  virtual void InitNormalFontStyle();
  virtual void InitOtherFontStyle(FontStyle& style);
  virtual void ResetTextFontStyleToNormal() { Apply(normalFontStyle); }
  virtual void ResetTextFontStyle() { Apply(currentFontStyle); }

 private:
  bool ControlsLabel() const { return textStateType == TextStateType::Control && GetIText(); }
  void Apply(const FontStyle& style);

  static inline LuaCallBack FIX_FUNC;

  HandlerList<void()> mOnDisableClick;
  bool realDisable = false;
  TextStateType textStateType = TextStateType::None;
  Weak<Graphic> text;
  bool isTransitionObj = false;
  Weak<StageNode> transitionNormalObj;
  Weak<StageNode> transitionHighlightedObj;
  Weak<StageNode> transitionPressedObj;
  Weak<StageNode> transitionDisabledObj;
  Weak<StageNode> currentTransitionObj;
  FontStyle normalFontStyle = FontStyle::DEFAULT();
  FontStyle highlightedFontStyle = FontStyle::DEFAULT();
  FontStyle pressedFontStyle = FontStyle::DEFAULT();
  FontStyle disabledFontStyle = FontStyle::DEFAULT();
  FontStyle currentFontStyle;
  Weak<Shadow> shadow;
  std::string buttonAudioPath{DEFAULT_CLICK_AUDIO_PATH};
  bool mDisEnableAudio = false;
};

/// Clicks again and again while it is held. A short press clicks on release, wherever that is.
class OstrelRepeatButton : public OstrelButton {
  OSTREL_CLASS(OstrelRepeatButton, OstrelButton, "")

 public:
  bool GetLongPress() const { return longPress; }
  void SetLongPress(bool repeat);
  /// Whether it has repeated during this hold.
  bool GetLongPressed() const { return longPressed; }
  virtual bool GetPointerInside() const { return mPointerInside; }
  /// Forgets the hold.
  void Clear();

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerClick(PointerEventData&) override {}

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool Repeats() const { return longPress && IsInteractable(); }

  bool longPress = false;
  float delay = 0.5f;
  float interval = 0.15f;
  bool singleClickDisable = false;
  /// Without it a hold clicks only once.
  bool intervalabled = true;
  float mNextTriggerTime = 0;
  bool mPointerInside = false;
  bool pointerDown = false;
  bool longPressed = false;
  bool isDone = false;
  HandlerList<void()> mOnLongClickUp;
};

/// The button of the player's guide, which lies over the one to be clicked.
class GuideButton final : public OstrelButton {
  OSTREL_CLASS(GuideButton, OstrelButton, "")

 public:
  /// Gets the next click as well, and is cleared by it.
  Weak<StageNode> penetrateOnClick;

  void OnPointerClick(PointerEventData& event) override;

 private:
  bool isPassingOn_ = false;
};

}  // namespace ostrel::ui
