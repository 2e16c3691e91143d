#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/log/log.h"
#include "core/singletons/stage_singleton.h"
#include "host/app.h"
#include "host/launch_records.h"

namespace ostrel::engine {
class Camera;
class Canvas;
}  // namespace ostrel::engine

namespace ostrel::host {

/// The component of the launch scene through which the engine reaches the game: it creates the app,
/// forwards the engine's callbacks to it, and holds the launch records.
class Launcher final : public StageSingleton<Launcher> {
  OSTREL_CLASS(Launcher, StageSingleton<Launcher>, "OstrelLua")

 public:
  enum class GameOrientationEnum { Vertical, Horizontal };
  OSTREL_NESTED_ENUM(GameOrientationEnum, "OstrelLua.Launcher", Vertical, Horizontal)
  enum class DevelopControllerType { SDK, NormalDeve, NormalDeveHotUpdate, Trusteeship };
  OSTREL_NESTED_ENUM(DevelopControllerType, "OstrelLua.Launcher", SDK, NormalDeve,
                     NormalDeveHotUpdate, Trusteeship)

  /// Empty when it could not be created.
  Ref<IApp> app;
  /// The resource path of the launch loading screen; empty for none.
  std::string LaunchLoadingBlueprint;
  std::string appName = "GameApp";
  Weak<StageNode> uiRoot;
  Weak<StageNode> uiMainRoot;
  Weak<StageNode> uiHideRoot;
  Weak<StageNode> sceneRoot;
  Weak<Camera> uiCamera;
  Weak<Canvas> mainCanvas;
  Weak<Camera> sceneCamera;
  Ref<LaunchConfigrationPakcage> configPackage;
  GameOrientationEnum orientationType = GameOrientationEnum::Horizontal;
  bool isHorizontalNotchOffset = false;
  Log::LogLevel logLevel = Log::LogLevel::Debug;
  // Only scripts read these.
  DevelopControllerType developType = DevelopControllerType::SDK;
  std::vector<int> uiAdaoterOffset = {0, 0, 0, 0};
  bool useSafeArea = false;

  Ref<IApp> GetApp() const { return app; }

  // The lookups of the current launcher's package. Without either, they find nothing.

  static Ref<ILaunchConfigration> GetConfigration(std::string_view key);
  static bool ContainsConfigration(std::string_view key);
  template <class T>
  static Ref<T> GetConfigration() {
    const auto package = CurrentPackage();
    return package ? package->GetConfigration<T>() : nullptr;
  }
  template <class T>
  static Ref<T> GetConfigration(std::string_view key) {
    const auto package = CurrentPackage();
    return package ? package->GetConfigration<T>(key) : nullptr;
  }
  /// For a record that the game cannot do without: its absence is an error that names it.
  template <class T>
  static Ref<T> RequireConfigration() {
    Ref<T> record = GetConfigration<T>();
    if (!record) ThrowMissing(TypeOf<T>());
    return record;
  }

  /// A second launcher would make a second app and interpreter, and dispose the running ones: while
  /// one lives, this refuses another with a warning, as Awake does.
  static void InitSingleton(const Weak<StageNode>& obj);
  using StageSingleton::InitSingleton;

  /// Why the launch failed (the app could not be made or initialised, or a launch step gave up),
  /// the first time that happened; empty while it has not. For the program that runs the game;
  /// scripts do not see it.
  static std::string LaunchFailure();
  /// Records why the launch failed, unless an earlier failure was recorded.
  static void FailLaunch(std::string reason);

  void ResetData() override {}
  void Init() override {}
  void Destroy() override {}

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool isPaused) override;
  void OnApplicationQuit() override;

 private:
  static Ref<LaunchConfigrationPakcage> CurrentPackage();
  [[noreturn]] static void ThrowMissing(const Type& record);

  /// Whether a live launcher other than `self` runs the game, or, without `self`, one on another
  /// node than `node`; warns.
  static bool RefuseSecond(const StageNode& node, const Launcher* self);

  Ref<IApp> CreateApp() const;
};

}  // namespace ostrel::host
