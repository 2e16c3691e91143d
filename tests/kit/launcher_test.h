#pragma once

#include <fmt/format.h>

#include "base/json.h"
#include "core/events/global_event.h"
#include "core/timers/timer_manager.h"
#include "host/game_lua_event.h"
#include "host/launcher.h"
#include "host/lua_manager.h"
#include "kit/engine_test.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

// All in the header, since the kit's library lies below the host's.

namespace ostrel::kit {

/// The least of an app, for the folders below the real one: it steps the timers and the events.
class TestApp : public Object, public host::IApp {
  OSTREL_CLASS(TestApp, Object, "")

 public:
  const Weak<StageNode>& GetLaunchLoadingUi() const override { return loadingUi_; }
  void SetLaunchLoadingUi(const Weak<StageNode>& node) override { loadingUi_ = node; }
  bool GetUseHotFix() const override { return useHotFix_; }
  void SetUseHotFix(bool use) override { useHotFix_ = use; }

  void Init() override {
    GlobalEvent::SetEvent(New<host::GameLuaEvent>());
    TimerManager::Init(New<StagehostGetTime>());
  }
  void Update() override {
    TimerManager::Update();
    BaseEvent::UpdateAll();
  }
  void FixedUpdate() override {}
  void LateUpdate() override {}
  void OnFocus(bool) override {}
  void OnPause(bool) override {}
  void OnQuit() override {}

 private:
  Weak<StageNode> loadingUi_;
  bool useHotFix_ = true;
};

inline void TestApp::Describe(TypeBuilder<TestApp>& type) { type.Implements<host::IApp>(); }

/// The fixture of tests that need a launcher, or whose Lua has to be the LuaManager's.
class LauncherTest : public EngineTest {
 protected:
  /// The launcher's members, as a blueprint has them. Change them before Launch.
  Json launcherFields = Json::Parse(R"({
    "type": "Launcher", "appName": "TestApp", "uiRoot": "Canvas", "mainCanvas": "Canvas",
    "uiCamera": "UiCamera", "sceneCamera": "SceneCamera", "sceneRoot": "Scene"})");

  LauncherTest() { Register<TestApp>(); }

  void TearDown() override {
    EngineTest::TearDown();
    if (const auto interpreter = host::LuaManager::GetLuaEnv()) interpreter->Dispose();
  }

  /// Wakes a launcher with a canvas, two cameras and these records: JSON objects between commas,
  /// such as `{"type": "NetConfigration", "name": "net"}`.
  Weak<host::Launcher> Launch(std::string_view records = {}) {
    launcherFields.Set("configPackage",
                       Json::Parse(fmt::format(R"({{"configrations": [{}]}})", records)));
    Json root = Json::Parse(R"({"name": "Launcher", "children": [
      {"name": "Canvas", "components": [{"type": "Canvas"}]},
      {"name": "UiCamera", "components": [{"type": "Camera"}]},
      {"name": "SceneCamera", "components": [{"type": "Camera"}]},
      {"name": "Scene"}]})");
    root.Set("components", Json::Array({launcherFields}));
    Spawn(root.Dump());
    return host::Launcher::Instance();
  }

  Ref<lua::Interpreter> Lua() override {
    using host::LuaManager;
    return LuaManager::GetLuaEnv() ? LuaManager::GetLuaEnv() : LuaManager::PreCreateLuaEnv();
  }
};

}  // namespace ostrel::kit
