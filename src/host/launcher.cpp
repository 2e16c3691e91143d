/*
 * Makes the game's app when the launch component wakes and passes the engine's callbacks on to it
 * for as long as it exists. Awake first refuses a second launcher, then sets the log level,
 * creates the app by its configured name and initialises it. The static lookups go through
 * whichever launcher is current, so callers need no instance and get null or false when there is
 * none. The first launch failure is kept in a string of the whole process, apart from any
 * launcher, so it can still be read after the component is gone.
 */
#include "host/launcher.h"

#include <fmt/format.h>

#include "base/error.h"
#include "engine/canvas/canvas.h"
#include "engine/render/camera.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::host {

Ref<LaunchConfigrationPakcage> Launcher::CurrentPackage() {
  const Weak<Launcher> launcher = Instance();
  return launcher ? launcher->configPackage : nullptr;
}

Ref<ILaunchConfigration> Launcher::GetConfigration(std::string_view key) {
  const auto package = CurrentPackage();
  return package ? package->GetConfigration(key) : nullptr;
}

bool Launcher::ContainsConfigration(std::string_view key) {
  const auto package = CurrentPackage();
  return package && package->ContainsConfigration(key);
}

void Launcher::ThrowMissing(const Type& record) {
  Throw(ErrorKind::KeyNotFound, "the launcher's configPackage has no " + record.Name());
}

namespace {

// Allocated once and never freed, so the reason can still be read while other statics are being
// destroyed at exit.
std::string& TheLaunchFailure() {
  static std::string& reason = *new std::string;
  return reason;
}

}  // namespace

std::string Launcher::LaunchFailure() { return TheLaunchFailure(); }

void Launcher::FailLaunch(std::string reason) {
  // An empty string stands for no failure, so an empty reason records nothing and leaves the place
  // for a later one.
  if (TheLaunchFailure().empty()) TheLaunchFailure() = std::move(reason);
}

// The messages begin with the texts that callers know, and go on to name the class asked for.
Ref<IApp> Launcher::CreateApp() const {
  const Type* type = FindTypeByAnyName(appName);
  if (!type) {
    const std::string message = fmt::format("can not find any class AppBase named {}", appName);
    Log::Error(message);
    FailLaunch(fmt::format("{} (appName)", message));
    return nullptr;
  }
  // Two cases end in the same null: a type that cannot be created at all, and one whose object is
  // not an IApp. CanCreate is asked first, so Create is not called on a type that refuses it.
  Ref<IApp> created = type->CanCreate() ? Cast<IApp>(type->Create()) : nullptr;
  if (!created) {
    const std::string message = fmt::format("can not create App instance of {}", appName);
    Log::Error(message);
    FailLaunch(fmt::format("{}, which is no app class (appName)", message));
  }
  return created;
}

bool Launcher::RefuseSecond(const StageNode& node, const Launcher* self) {
  // With `self` the components are compared, so a duplicate on the running launcher's own node is
  // refused too. Without it only the nodes are compared.
  const Weak<Launcher> running = Instance();
  if (!running) return false;
  // InitSingleton on the running launcher's node finds that launcher and adds none; a component
  // added there beside it would still be a second.
  if (self ? running.Get() == self : running->GetNode().Get() == &node) return false;
  Log::Warning("a Launcher runs already on " + running->GetNode()->GetName() +
               ", so none starts on " + node.GetName());
  return true;
}

void Launcher::InitSingleton(const Weak<StageNode>& obj) {
  // A null node skips the check, which needs a node to compare and to name in its warning, and
  // goes straight to the base.
  if (!obj || !RefuseSecond(*obj, nullptr)) StageSingleton::InitSingleton(obj);
}

void Launcher::Awake() {
  // Must come before the base's Awake and CreateApp, so that a refused launcher never makes an
  // app.
  if (RefuseSecond(*GetNode(), this)) return DestroyImmediate(this);
  StageSingleton::Awake();
  // Set before CreateApp, so that its messages already go by the configured level.
  Log::LEVEL = logLevel;
  app = CreateApp();
  // The component stays alive without an app; the forwards below test for that and do nothing.
  if (!app) return;
  try {
    GetApp()->Init();
  } catch (const std::exception& error) {
    // Still the engine's to log, as any failure of a component's waking.
    FailLaunch("the app's Init failed: " + FullText(error));
    throw;
  }
  Start();
}

// The forwards go through GetApp's copy, since a script may replace the app while it runs.

void Launcher::Start() {
  if (app) GetApp()->Start();
}

void Launcher::Update() {
  if (app) GetApp()->Update();
}

void Launcher::FixedUpdate() {
  if (app) GetApp()->FixedUpdate();
}

void Launcher::LateUpdate() {
  if (app) GetApp()->LateUpdate();
}

void Launcher::OnApplicationFocus(bool hasFocus) {
  if (app) GetApp()->OnFocus(hasFocus);
}

void Launcher::OnApplicationPause(bool isPaused) {
  if (app) GetApp()->OnPause(isPaused);
}

void Launcher::OnApplicationQuit() {
  if (app) GetApp()->OnQuit();
}

void Launcher::Describe(TypeBuilder<Launcher>& type) {
  DescribeSingleton(type);
  type.Field("app", &Launcher::app).Transient();
  // The two lambdas at the end ignore the instance they are given: the lookup uses the current
  // launcher's package, whichever launcher the caller holds.
  type.Field("LaunchLoadingBlueprint", &Launcher::LaunchLoadingBlueprint)
      .Field("appName", &Launcher::appName)
      .Field("uiRoot", &Launcher::uiRoot)
      .Field("uiMainRoot", &Launcher::uiMainRoot)
      .Field("uiHideRoot", &Launcher::uiHideRoot)
      .Field("sceneRoot", &Launcher::sceneRoot)
      .Field("uiCamera", &Launcher::uiCamera)
      .Field("mainCanvas", &Launcher::mainCanvas)
      .Field("sceneCamera", &Launcher::sceneCamera)
      .Field("configPackage", &Launcher::configPackage)
      .Field("orientationType", &Launcher::orientationType)
      .Field("isHorizontalNotchOffset", &Launcher::isHorizontalNotchOffset)
      .Field("logLevel", &Launcher::logLevel)
      .Field("developType", &Launcher::developType)
      .Field("uiAdaoterOffset", &Launcher::uiAdaoterOffset)
      .Field("useSafeArea", &Launcher::useSafeArea)
      .Property("App", &Launcher::GetApp)
      .Method("GetConfigration",
              [](Launcher&, std::string_view key) { return GetConfigration(key); })
      .Method("ContainsConfigration",
              [](Launcher&, std::string_view key) { return ContainsConfigration(key); });
}

}  // namespace ostrel::host
