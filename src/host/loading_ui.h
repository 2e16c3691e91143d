#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Button;
class Slider;
class TextGraphic;
}  // namespace ostrel::engine

namespace ostrel::host {

/// The launch loading screen, as launch code sees it.
class ILauncherLoadingUi {
  OSTREL_INTERFACE(ILauncherLoadingUi, "")

 public:
  using Action = Callback<void()>;

  /// From 0 to 1.
  virtual void SetProgress(float value) = 0;
  /// A button is offered when it has both a text, be it an empty one, and an action.
  virtual void ShowDialog(std::string_view title, std::string_view text,
                          const OptionalText& button1Text, const Action& button1Callback,
                          const OptionalText& button2Text, const Action& button2CallBack) = 0;
  /// In bytes per second.
  virtual void SetDownloadSpeed(int64_t speed) = 0;
  virtual void SetTip(std::string_view tip) = 0;
  virtual Weak<StageNode> GetStageNode() const = 0;
};

/// A loading screen of a bar, two labels and a dialog, which its blueprint supplies.
class SimpleWebGLLaunchLoadingUi : public Behaviour, public ILauncherLoadingUi {
  OSTREL_CLASS(SimpleWebGLLaunchLoadingUi, Behaviour, "")

 public:
  Weak<StageNode> uiStageNode;
  /// Without one, progress is ignored.
  Weak<Slider> slider;
  Weak<TextGraphic> progressTip;
  Weak<TextGraphic> progressValueText;
  Weak<StageNode> windowObj;
  Weak<TextGraphic> windowTitle;
  Weak<TextGraphic> windowContent;
  Weak<TextGraphic> button1Label;
  Weak<Button> btn1;
  Weak<TextGraphic> button2Label;
  Weak<Button> btn2;
  /// How far the bar creeps toward its target each frame, in the slider's units.
  float progressSpeed = 2;

  /// A byte rate, such as "512.00Byte/s" or "1.50M/s".
  static std::string CountSize(int64_t size);

  void SetProgress(float value) override;
  /// While the dialog is open, a second call adds its actions to those of the first.
  void ShowDialog(std::string_view title, std::string_view text, const OptionalText& button1Text,
                  const Action& button1Callback, const OptionalText& button2Text,
                  const Action& button2CallBack) override;
  void SetDownloadSpeed(int64_t speed) override { speedValue = CountSize(speed); }
  void SetTip(std::string_view tip) override;
  Weak<StageNode> GetStageNode() const override { return uiStageNode; }
  void CloseDialog();

 protected:
  void Update() override;

 private:
  void Offer(const Weak<Button>& button, const Weak<TextGraphic>& label, const OptionalText& text,
             const Action& action);

  float currentProgress = 0;
  std::string speedValue;
};

/// The mini-game's loading screen, which shows nothing.
class WXSimpleUi final : public Object, public ILauncherLoadingUi {
  OSTREL_CLASS(WXSimpleUi, Object, "")

 public:
  void SetProgress(float) override {}
  void ShowDialog(std::string_view, std::string_view, const OptionalText&, const Action&,
                  const OptionalText&, const Action&) override {}
  void SetDownloadSpeed(int64_t) override {}
  void SetTip(std::string_view) override {}
  Weak<StageNode> GetStageNode() const override { return nullptr; }
};

}  // namespace ostrel::host
