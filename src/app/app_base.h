#pragma once

#include <string>
#include <vector>

#include "engine/scene/frameloop.h"
#include "host/app.h"
#include "host/lua_manager.h"
#include "host/startup_processer.h"

namespace ostrel::app {

/// The base of the app that the launcher creates. It wires the services to the handler lists, runs
/// the launch steps one after another, and then starts Lua. See docs/launch.md.
class AppBase : public Object, public host::IApp {
  OSTREL_CLASS(AppBase, Object, "OstrelLua")

 public:
  using Action = Callback<void()>;
  using StepList = std::vector<Ref<host::AppStartupProcesser>>;

  // These two run once in the life of the app.
  static inline HandlerList<void()> GameStart;
  static inline HandlerList<void()> GameQuit;
  static inline HandlerList<void()> GameUpdate;
  static inline HandlerList<void()> GameFixedUpdate;
  static inline HandlerList<void()> GameLateUpdate;
  /// Runs when the focus is lost, and not when the app is paused.
  static inline HandlerList<void()> GamePause;
  static inline HandlerList<void()> GameFocus;

  /// Runs the routine on the launcher.
  static Weak<Routine> StartFrameloop(Frameloop routine);

  /// Without it, the launch loading screen is loaded after the steps.
  bool LoadLaunchLoadingUiWhenStartup = true;
  Action CloseLaunchLoadingCallBack;

  AppBase();

  const Weak<StageNode>& GetLaunchLoadingUi() const override { return LaunchLoadingUi; }
  void SetLaunchLoadingUi(const Weak<StageNode>& node) override { LaunchLoadingUi = node; }
  bool GetUseHotFix() const override { return UseHotFix; }
  void SetUseHotFix(bool use) override { UseHotFix = use; }
  /// From the end of the steps until LaunchLoadingCompleted.
  bool GetIsLaunchLoading() const { return IsLaunchLoading; }

  void Init() override;
  /// The first time, binds the orientation checker to the launcher's settings and canvas.
  void Start() override;
  void Update() override { OnGameUpdate(); }
  void FixedUpdate() override { OnGameFixedUpdate(); }
  void LateUpdate() override { OnGameLateUpdate(); }
  void OnFocus(bool focused) override { focused ? OnGameFocus() : OnGamePause(); }
  /// Being paused starts the last music over.
  void OnPause(bool paused) override;
  void OnQuit() override;

  // The scripts call these three.

  virtual void InitLuaLaunchConfig(LuaTable& table);
  /// Fires the game start: at once, or some frames later, after a restart of the interpreter. A
  /// restart that is asked for during one is the same restart.
  void LaunchLoadingCompleted(bool restartEnv);
  void CloseLaunchLoading();

 protected:
  virtual void OnGameStart();
  virtual void OnGameUpdate() { GameUpdate(); }
  virtual void OnGameFixedUpdate() { GameFixedUpdate(); }
  virtual void OnGameLateUpdate() { GameLateUpdate(); }
  virtual void OnGameFocus() { GameFocus(); }
  virtual void OnGamePause() { GamePause(); }
  /// Appends the launch steps.
  virtual void CreateStartupProcesser(StepList& /*list*/) {}

 private:
  void StartServices();
  static void FillHandlerLists();
  void ApplyNetConfigration();
  static void ApplyResConfigration();

  // The Lua manager's hooks.
  void AddToUpdate(const Action& update, const Action& fixed, const Action& late);
  void RemoveToUpdate(const Action& update, const Action& fixed, const Action& late);
  void AddLoader(lua::Interpreter& interpreter);

  static Frameloop LaunchAfterResources(Ref<AppBase> self);
  void Launch();
  void LoadLaunchLoadingUi(const Action& continuation);
  void RunSteps();
  void RunStep(size_t index);
  void LaunchLoadingStart();
  static Frameloop RestartEnv(Ref<AppBase> self, Action completed);

  Weak<StageNode> LaunchLoadingUi;
  bool IsLaunchLoading = false;
  Ref<host::NetConfigration> netConfigration;
  /// The bundles that a restart spares.
  std::vector<std::string> launchLoadingAbs;
  bool UseHotFix;
  /// They stay after the launch, since each may still be inside its completion when the last ends.
  StepList steps_;
  bool isScreenBound_ = false;
  bool isRestarting_ = false;
  bool hasStarted_ = false;
  bool hasQuit_ = false;
};

}  // namespace ostrel::app
