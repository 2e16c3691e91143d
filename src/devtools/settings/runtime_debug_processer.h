#pragma once

#include "devtools/settings/runtime_debug_settings.h"
#include "host/startup_processer.h"

namespace ostrel::devtools {

class LaunchDebugWidget;

/// The launch step of the developer options. In a debug launch it shows the options screen, lets
/// the settings groups load and show their values, waits for the enter-game press, and then applies
/// and stores them; the screen stays as the launch loading screen until the scripts close it.
/// Otherwise it completes at once and registers nothing.
class RuntimeDebugProcesser final : public host::AppStartupProcesser {
 public:
  /// The built-in templates of the screen and of the console overlay.
  static constexpr std::string_view kWidgetPath = "Launcher/DebugUi/DebugUi";
  static constexpr std::string_view kConsolePath = "Launcher/DebugUi/DebugConsole";

  /// Empty when the screen's template is missing.
  Weak<IDebugWidget> debugWidget;
  Weak<LaunchDebugWidget> launchDebugWidget;

  /// The app, which lies above, says whether this is a debug launch; without it, none is.
  explicit RuntimeDebugProcesser(Callback<bool()> isDebugLaunch = nullptr)
      : isDebugLaunch_(std::move(isDebugLaunch)) {}

  void Enter() override;
  void Exist() override {}

 private:
  static Frameloop StartDebug(Ref<RuntimeDebugProcesser> self);
  void ShowDebugOptionWidget();
  /// Until the enter-game press; at once without a screen.
  static Frameloop WaitDebugOpetionWidget(Ref<RuntimeDebugProcesser> self);
  void CreateDebugSetting();
  void OnEnterGame() { isWaiting_ = false; }
  /// The screen takes the place of the launch loading screen.
  void HandOverScreen();

  Callback<bool()> isDebugLaunch_;
  bool isWaiting_ = false;
};

}  // namespace ostrel::devtools
