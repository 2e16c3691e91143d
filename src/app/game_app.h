#pragma once

#include <string>

#include "app/app_base.h"

namespace ostrel::app {

/// The game's app, which the launcher creates unless told otherwise.
class GameApp : public AppBase {
  OSTREL_CLASS(GameApp, AppBase, "")

 public:
  /// Whether this is a debug launch; the step after the language decides it.
  static inline bool isDebug = false;

  /// Takes the debug flag and the address and version of the remote packages from the JSON text
  /// that the publisher SDK has supplied. What is unusable is logged.
  static void InitSDKExtraData(const std::string& extraData);

  void Init() override;
  /// Also passes the back key on.
  void Update() override;
  void InitLuaLaunchConfig(LuaTable& table) override;

 protected:
  void CreateStartupProcesser(StepList& list) override;

 private:
  static void InitLanguage(const Action& completion);
  static void InitDebugFlagAndServices(const Action& completion);
  static void InitAfterSdk();
};

}  // namespace ostrel::app
