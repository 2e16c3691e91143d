/*
 * Shows launch progress, download speed and a dialog of up to two buttons. SetProgress and
 * SetDownloadSpeed only store values; Update moves the bar toward the stored target and rewrites
 * the label as it does so. ShowDialog fills the window and adds click handlers, which stay on the
 * buttons until CloseDialog clears them.
 */
#include "host/loading_ui.h"

#include <fmt/format.h>

#include "base/number.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/canvas/widgets/slider.h"
#include "reflect/type_builder.h"

namespace ostrel::host {

// Divides by 1024 until the amount fits its unit: 1023 gives "1023.00Byte/s", 1536 gives
// "1.50K/s". G/s is the last unit and has no upper limit.
std::string SimpleWebGLLaunchLoadingUi::CountSize(int64_t size) {
  auto amount = static_cast<double>(size);
  for (const char* unit : {"Byte/s", "K/s", "M/s"}) {
    if (amount < 1024) return FixedText(amount, 2) + unit;
    amount /= 1024;
  }
  return FixedText(amount, 2) + "G/s";
}

void SimpleWebGLLaunchLoadingUi::SetProgress(float value) {
  if (slider) currentProgress = value;
}

void SimpleWebGLLaunchLoadingUi::SetTip(std::string_view tip) { progressTip->SetText(tip); }

void SimpleWebGLLaunchLoadingUi::Update() {
  // The target is a fraction of the slider's maximum. With a maximum of 100, a target of 0.5 and a
  // speed of 2, a bar at 49 still moves, to 51, and then rests. A lower target never moves the bar
  // back.
  if (!slider || !(slider->GetValue() < currentProgress * slider->GetMaxValue())) return;
  slider->SetValue(slider->GetValue() + progressSpeed);
  // The slider's value is printed unscaled, so it reads as a percentage when the maximum is 100. A
  // new speed text shows only when the bar next moves.
  progressValueText->SetText(
      fmt::format("{0}% {1}", Truncate<int>(slider->GetValue()), speedValue));
}

void SimpleWebGLLaunchLoadingUi::ShowDialog(std::string_view title, std::string_view text,
                                            const OptionalText& button1Text,
                                            const Action& button1Callback,
                                            const OptionalText& button2Text,
                                            const Action& button2CallBack) {
  windowObj->SetActive(true);
  windowTitle->SetText(title);
  windowContent->SetText(text);
  Offer(btn1, button1Label, button1Text, button1Callback);
  Offer(btn2, button2Label, button2Text, button2CallBack);
}

void SimpleWebGLLaunchLoadingUi::Offer(const Weak<Button>& button, const Weak<TextGraphic>& label,
                                       const OptionalText& text, const Action& action) {
  if (!text || !action) return button->GetNode()->SetActive(false);
  label->SetText(*text);
  button->GetNode()->SetActive(true);
  // The dialog closes before the action runs, so that an action may open another dialog without
  // having it closed at once. The weak handle lets the action run even when the screen is gone.
  button->onClick.Add([self = Weak(this), action] {
    if (self) self->CloseDialog();
    action();
  });
}

void SimpleWebGLLaunchLoadingUi::CloseDialog() {
  windowObj->SetActive(false);
  // Both buttons are cleared, whichever was pressed, or the next dialog would run these actions as
  // well.
  btn1->onClick.Clear();
  btn2->onClick.Clear();
}

void ILauncherLoadingUi::Describe(TypeBuilder<ILauncherLoadingUi>& type) {
  type.Method("SetProgress", &Self::SetProgress)
      .Method("ShowDialog", &Self::ShowDialog)
      .Method("SetDownloadSpeed", &Self::SetDownloadSpeed)
      .Method("SetTip", &Self::SetTip)
      .Method("GetStageNode", &Self::GetStageNode);
}

void SimpleWebGLLaunchLoadingUi::Describe(TypeBuilder<SimpleWebGLLaunchLoadingUi>& type) {
  type.Implements<ILauncherLoadingUi>()
      .Field("uiStageNode", &Self::uiStageNode)
      .Field("slider", &Self::slider)
      .Field("progressTip", &Self::progressTip)
      .Field("progressValueText", &Self::progressValueText)
      .Field("windowObj", &Self::windowObj)
      .Field("windowTitle", &Self::windowTitle)
      .Field("windowContent", &Self::windowContent)
      .Field("button1Label", &Self::button1Label)
      .Field("btn1", &Self::btn1)
      .Field("button2Label", &Self::button2Label)
      .Field("btn2", &Self::btn2)
      .Field("progressSpeed", &Self::progressSpeed)
      .StaticMethod("CountSize", &CountSize)
      .Method("CloseDialog", &Self::CloseDialog);
}

void WXSimpleUi::Describe(TypeBuilder<WXSimpleUi>& type) { type.Implements<ILauncherLoadingUi>(); }

}  // namespace ostrel::host
