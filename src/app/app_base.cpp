/*
 * Carries the app from launch to quit. Init wires the services and handler lists, applies the
 * launch records and, where it must, waits for the resource manager. Then the loading screen is
 * loaded, the startup steps run one after another, and Lua starts. LaunchLoadingCompleted later
 * leads to GameStart, either at once or after RestartEnv has taken down Lua and the bundles and
 * brought them up again. The handler lists are static and shared with the rest of the program,
 * while flags in the object keep start and quit from repeating.
 */
#include "app/app_base.h"

#include <memory>
#include <utility>

#include "base/scope_exit.h"
#include "core/events/global_event.h"
#include "core/timers/timer_manager.h"
#include "engine/assets/resources.h"
#include "engine/canvas/canvas.h"
#include "engine/device/application.h"
#include "engine/render/camera.h"
#include "host/game_lua_event.h"
#include "net/http/http_connect.h"
#include "net/tcp/pk_code_utils.h"
#include "net/tcp/tcp_connect.h"
#include "net/tcp/tcp_connect_factory.h"
#include "presentation/audio/lua_audio_utils.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_loader.h"
#include "resources/resource_manager.h"
#include "resources/ui_manager.h"
#include "ui/screen/safe_area.h"

namespace ostrel::app {
namespace {

using host::Launcher;
using host::LuaManager;
using resources::AbManager;
using resources::ResourceLoader;
using resources::ResourceManager;
using resources::UiProxy;

// The flag is set before the handlers run, so a handler that sets off the same event again returns
// at once. The list is emptied on the way out, also when a handler throws.
void RunOnce(HandlerList<void()>& list, bool& hasRun) {
  if (std::exchange(hasRun, true)) return;
  const ScopeExit empty([&] { list.Clear(); });
  list();
}

void DestroyDataSingletons() { core::Manager::LIST().DestroyAll(); }

void StartLua() {
  LuaManager::Initialize();
  LuaManager::Start();
}

/// With remote packages it is their installer that reads the manifest.
bool MustInitResources() {
  const auto remote = Launcher::GetConfigration<host::RemotePackageConfigration>();
  return ResourceManager::IS_BUNDLE && ResourceManager::ASYNC_INIT && !(remote && remote->Enable);
}

// Turns the callback of InitAsync into something a routine can await, by looking at a flag once a
// frame. If the callback comes inside InitAsync, no frame is spent.
Frameloop InitResourceManager() {
  // Shared, since the answer may come after the routine has been stopped.
  const auto isDone = std::make_shared<bool>(false);
  ResourceManager::Instance().InitAsync([isDone] { *isDone = true; });
  while (!*isDone) co_await NextFrame();
}

/// The first half of a restart: Lua goes, and with it every bundle but the kept ones.
Frameloop ShutDownEnv(std::vector<std::string> keptBundles) {
  ResourceManager& resources = ResourceManager::Instance();
  // Busy resources get one frame more, however long they would need.
  if (!resources.IsIdle()) {
    Log::Info("LauncherLoading.MainStart(), ResourceManager is not Idle");
    co_await NextFrame();
  }
  co_await NextFrame();

  // Lua goes before the bundles, so that no script is running while its assets are unloaded.
  LuaManager::Destroy();
  Log::Info("LauncherLoading.MainStart(), LuaManager.Destroy(), OK");
  resources.UnloadAll(keptBundles, true);
  Log::Info("LauncherLoading.MainStart(), ResourceManager.Instance.UnloadAll(), OK");
  co_await NextFrame();

  resources.ReleaseUnusedResources();
  Log::Info("LauncherLoading.MainStart(), ResourceManager.Instance.ReleaseUnusedResources(), OK");
  co_await NextFrame();
}

}  // namespace

// The default only: SetUseHotFix can change it later, and InitLuaLaunchConfig passes on whatever
// it is by then.
AppBase::AppBase()
    : UseHotFix(!Application::IsEditor() &&
                Application::GetPlatform() != RuntimePlatform::MiniGame) {}

Weak<Routine> AppBase::StartFrameloop(Frameloop routine) {
  return Launcher::Instance()->StartFrameloop(std::move(routine));
}

// The records are applied before the choice below, since MustInitResources reads the IS_BUNDLE and
// ASYNC_INIT that ApplyResConfigration sets. Launch runs either way: inside this call, or from a
// routine once the resource manager is ready.
void AppBase::Init() {
  StartServices();
  FillHandlerLists();
  ApplyNetConfigration();
  ApplyResConfigration();
  if (MustInitResources()) {
    StartFrameloop(LaunchAfterResources(this));
  } else {
    Launch();
  }
}

void AppBase::StartServices() {
  GlobalEvent::SetEvent(New<host::GameLuaEvent>());
  TimerManager::Init(New<StagehostGetTime>());
  UiProxy::Init(Launcher::Instance()->uiRoot);
  // Through these hooks LuaManager reaches the update lists and the choice of loaders below. They
  // are in place before the launch steps and StartLua.
  LuaManager::AddToUpdate = Bind(this, &AppBase::AddToUpdate);
  LuaManager::RemoveToUpdate = Bind(this, &AppBase::RemoveToUpdate);
  LuaManager::AddLoader = Bind(this, &AppBase::AddLoader);
}

void AppBase::FillHandlerLists() {
  GameStart.Add(&UiProxy::Start);

  GameUpdate.Add(&TimerManager::Update);
  GameUpdate.Add(&BaseEvent::UpdateAll);

  // Connections, timers and events are taken down while Lua still exists, and Lua follows them.
  GameQuit.Add(&BaseEvent::DestroyAll);
  GameQuit.Add(&net::TcpConnectFactory::CloseAll);
  GameQuit.Add(&TimerManager::Clear);
  GameQuit.Add(&GlobalEvent::Destroy);
  GameQuit.Add(&DestroyDataSingletons);
  GameQuit.Add(&LuaManager::Destroy);
  // Again, for those that the script's GameQuit was the first to use.
  GameQuit.Add(&DestroyDataSingletons);

  GameFocus.Add(&LuaManager::GameFocus);
  GamePause.Add(&LuaManager::GamePause);
}

void AppBase::ApplyNetConfigration() {
  netConfigration = Launcher::RequireConfigration<host::NetConfigration>();
  net::TcpConnect::DEBUG_LOG = netConfigration->connectDebug;
  net::HttpConnect::DEBUG_LOG = netConfigration->connectDebug;
  net::PkCodeUtils::Configure(netConfigration->scramblerMask, netConfigration->scramblerAddends);
}

void AppBase::ApplyResConfigration() {
  const auto record = Launcher::RequireConfigration<host::ResConfigration>();
  ResourceManager::IS_BUNDLE = record->loadType == host::ResLoadEnum::AssetBundle;
  ResourceManager::ASYNC_INIT = record->asyncInitResourceManager;
  // With bundles, LOAD_DELAY keeps the value it had.
  if (!ResourceManager::IS_BUNDLE) ResourceManager::LOAD_DELAY = record->loadDelay;
  ResourceManager::SHOW_LOG = record->showResourceLog;
  AbManager::ASSETBUNDLE_OFFSET = record->assetBundleOffset;
  // For the other kinds the root stays as it was. A derived app may have set one before calling
  // Init, as GameApp does, and Local replaces it.
  if (record->abLoadType == host::AbLoadEnum::Local) {
    AbManager::SetRESROOT(Application::GetPersistentDataPath());
  }
}

void AppBase::AddToUpdate(const Action& update, const Action& fixed, const Action& late) {
  GameUpdate.Add(update);
  GameFixedUpdate.Add(fixed);
  GameLateUpdate.Add(late);
}

// Takes back what AddToUpdate added, so it must be given the same three callbacks.
void AppBase::RemoveToUpdate(const Action& update, const Action& fixed, const Action& late) {
  GameUpdate.Remove(update);
  GameFixedUpdate.Remove(fixed);
  GameLateUpdate.Remove(late);
}

// With ForceUseLocalLoad, or in the editor without bundles, both loaders are added and the local
// one comes first. Otherwise only the resource loader is added.
void AppBase::AddLoader(lua::Interpreter& interpreter) {
  if (LuaManager::ForceUseLocalLoad || (!ResourceManager::IS_BUNDLE && Application::IsEditor())) {
    interpreter.AddLoader(&LuaManager::OnLocalLoad);
  }
  interpreter.AddLoader(&ResourceLoader::CustomLuaLoader);
}

// Static, with a Ref as its parameter, so that the suspended routine keeps the app alive. A member
// coroutine would hold no more than a bare this.
Frameloop AppBase::LaunchAfterResources(Ref<AppBase> self) {
  co_await InitResourceManager();
  self->Launch();
}

void AppBase::Launch() {
  if (!LoadLaunchLoadingUiWhenStartup) return RunSteps();
  LoadLaunchLoadingUi(Bind(this, &AppBase::RunSteps));
}

// May be called both before and after the steps. If the first call loaded the screen, the second
// finds LaunchLoadingUi set and goes straight to its continuation, as does a launcher with no
// blueprint.
void AppBase::LoadLaunchLoadingUi(const Action& continuation) {
  const Weak<Launcher> launcher = Launcher::Instance();
  if (LaunchLoadingUi || launcher->LaunchLoadingBlueprint.empty()) return continuation();

  launchLoadingAbs.clear();
  const auto onLoaded = [self = Ref(this), continuation](const Weak<StageNode>& node,
                                                         const std::string& bundlePath) {
    // Both fields are filled before the continuation, since that may start Lua, and a script may
    // then close the screen or ask for a restart that has to spare this bundle.
    self->LaunchLoadingUi = node;
    self->launchLoadingAbs.push_back(bundlePath);
    continuation();
  };
  // A copy, since the scripts start inside this call and may write the field.
  const std::string blueprint = launcher->LaunchLoadingBlueprint;
  ResourceLoader::LoadBlueprint(launcher->uiRoot ? launcher->uiRoot->GetTransform() : nullptr,
                                blueprint, onLoaded, true);
}

// An empty list is allowed: RunStep(0) then finds no step and goes on to LaunchLoadingStart.
void AppBase::RunSteps() {
  CreateStartupProcesser(steps_);
  RunStep(0);
}

// Each step starts the next through its callback, since it may complete long after Enter has
// returned. With three steps the indices run 0, 1, 2, and RunStep(3) ends the chain.
void AppBase::RunStep(size_t index) {
  if (index >= steps_.size()) return LaunchLoadingStart();
  host::AppStartupProcesser& step = *steps_[index];
  step.launcher = Launcher::Instance();
  // Set before Enter, since a step may complete inside it. The app owns the step and the step owns
  // this callback, so a strong reference here would be a cycle that keeps both alive.
  step.completed = [weak = Weak(this), index] {
    const Ref<AppBase> self = weak;
    self->steps_[index]->Exist();
    self->RunStep(index + 1);
  };
  step.Enter();
}

void AppBase::LaunchLoadingStart() {
  // Set before Lua starts, because the scripts get the flag through InitLuaLaunchConfig.
  IsLaunchLoading = true;
  LoadLaunchLoadingUi(&StartLua);
}

// The table holds the values of the moment. IsLaunchLoading is true for the scripts of the first
// start and false for those started by RestartEnv, since LaunchLoadingCompleted clears it first.
void AppBase::InitLuaLaunchConfig(LuaTable& table) {
  const Weak<Launcher> launcher = Launcher::Instance();
  table.Set("IsLaunchLoading", IsLaunchLoading);
  table.Set("useHotfix", UseHotFix);
  table.Set("uiRoot", launcher->uiRoot);
  table.Set("uiCamera", launcher->uiCamera);
  table.Set("mainCanvas", launcher->mainCanvas);
  table.Set("sceneRoot", launcher->sceneRoot);
  table.Set("sceneCamera", launcher->sceneCamera);
  table.Set("logLevel", launcher->logLevel);

  const auto net = Launcher::RequireConfigration<host::NetConfigration>();
  table.Set("isNormalTcp", net->isNormalTcp);
  table.Set("isNormalHttp", net->isNormalHttp);
  table.Set("showPbMsg", net->showPbMsg);
}

void AppBase::LaunchLoadingCompleted(bool restartEnv) {
  IsLaunchLoading = false;
  if (!restartEnv) return OnGameStart();
  if (!isRestarting_) StartFrameloop(RestartEnv(this, Bind(this, &AppBase::OnGameStart)));
}

Frameloop AppBase::RestartEnv(Ref<AppBase> self, Action completed) {
  Log::Info("LauncherLoading.RestartEnv()");
  ResourceManager& resources = ResourceManager::Instance();
  {
    self->isRestarting_ = true;
    // The earlier value is kept and put back, so a manager that already released at once goes on
    // doing so.
    const bool releaseImmediate = std::exchange(resources.ReleaseImmediate, true);
    resources.pausedAndWaiting = true;
    // Also when the routine fails or is stopped, or else every later load would be held.
    const ScopeExit resume([&] {
      resources.pausedAndWaiting = false;
      resources.ReleaseImmediate = releaseImmediate;
      self->isRestarting_ = false;
    });
    co_await ShutDownEnv(self->launchLoadingAbs);
    resources.Release();
    co_await InitResourceManager();
  }
  // The block above has ended, so loading is no longer paused. Inside it, the queued loads would
  // be held again.
  resources.waitingQueue->ExecuteAll();
  Log::Info("LauncherLoading.MainStart(), ResourceManager.Instance.waitingQueue.ExecuteAll(), OK");
  StartLua();
  // Last, so that GameStart fires with the new interpreter running.
  completed();
}

void AppBase::CloseLaunchLoading() {
  // The field is emptied along with the node, so a later LoadLaunchLoadingUi loads the screen
  // afresh.
  StageObject::Destroy(std::exchange(LaunchLoadingUi, nullptr));
  Resources::UnloadUnusedAssets();
  CloseLaunchLoadingCallBack();
}

void AppBase::OnGameStart() { RunOnce(GameStart, hasStarted_); }

void AppBase::OnQuit() { RunOnce(GameQuit, hasQuit_); }

void AppBase::Start() {
  if (std::exchange(isScreenBound_, true)) return;
  const Launcher& launcher = *Launcher::Instance();
  auto& checker = ui::UIScreenOrientationChecker::Instance();
  checker.IsHorizontal = launcher.orientationType == Launcher::GameOrientationEnum::Horizontal;
  checker.IsHorizontalNotchOffset = launcher.isHorizontalNotchOffset;
  if (launcher.mainCanvas) checker.Init(*launcher.mainCanvas);
}

void AppBase::OnPause(bool paused) {
  if (paused) presentation::LuaAudioUtils::Restart();
}

// The strings are the names by which scripts reach these members, so changing one breaks the
// scripts that use it. Frame has a setter and no getter.
void AppBase::Describe(TypeBuilder<AppBase>& type) {
  type.Implements<host::IApp>()
      .StaticField("GameStart", &GameStart)
      .StaticField("GameQuit", &GameQuit)
      .StaticField("GameUpdate", &GameUpdate)
      .StaticField("GameFixedUpdate", &GameFixedUpdate)
      .StaticField("GameLateUpdate", &GameLateUpdate)
      .StaticField("GamePause", &GamePause)
      .StaticField("GameFocus", &GameFocus)
      .StaticField("SetFramImpl", &SetFramImpl)
      .StaticProperty("Frame", nullptr, &SetFrame)
      .StaticMethod(
          "StartFrameloop",
          [](const Value& routine) { return StartFrameloop(Frameloop::OfScript(routine)); })
      .Property("IsLaunchLoading", &AppBase::GetIsLaunchLoading)
      .Field("LoadLaunchLoadingUiWhenStartup", &AppBase::LoadLaunchLoadingUiWhenStartup)
      .Field("CloseLaunchLoadingCallBack", &AppBase::CloseLaunchLoadingCallBack)
      .Method("InitLuaLaunchConfig", &AppBase::InitLuaLaunchConfig)
      .Method("LaunchLoadingCompleted", &AppBase::LaunchLoadingCompleted)
      .Method("CloseLaunchLoading", &AppBase::CloseLaunchLoading);
}

}  // namespace ostrel::app
