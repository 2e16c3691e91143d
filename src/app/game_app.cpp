/*
 * Adds the game's own parts to the launch of AppBase. Init prepares audio, the SDK settings and
 * the patched bundle paths, then hands over to AppBase::Init. The steps bring up the SDK, pick the
 * language, read the SDK's extra data and load remote content, and each passes control on through
 * its completion. What they settle in static fields and launch records, such as isDebug and the
 * remote version, InitLuaLaunchConfig later writes into the table for the scripts.
 */
#include "app/game_app.h"

#include "app/escape_manager.h"
#include "app/game_step_controller.h"
#include "app/lua_wrap_preloader.h"
#include "app/remote_lua_load_processer.h"
#include "app/remote_res_loading_processer.h"
#include "app/sdk_manager.h"
#include "base/json.h"
#include "devtools/settings/runtime_debug_processer.h"
#include "devtools/settings/runtime_debug_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "engine/device/screen.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "presentation/audio/audio_manager.h"
#include "presentation/timeline/x_director.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"
#include "resources/resource_manager.h"
#include "resources/ui_manager.h"
#include "sdk/tovin_sdk.h"
#include "sdk_infra/state/shared_state.h"
#include "ui/buttons/buttons.h"
#include "ui/localization/localization.h"
#include "ui/screen/safe_area.h"
#include "ui/shapes/ostrel_slider.h"
#include "ui/touch/touch_input.h"

namespace ostrel::app {
namespace {

using host::AppStartupProcesserBrigge;
using host::GameConfigration;
using host::Launcher;
using host::RemotePackageConfigration;
using resources::AbManager;
using sdk::TovinSDK;
using ui::LocalizationConfigration;

void StartAudio() {
  using presentation::AudioManager;
  using Modules = AudioManager::AudioModuleDefine;
  const Ref<AudioManager> manager = New<presentation::NivGameAudioManager>();
  manager->Init();
  presentation::AudioUtils::SetAudioManager(*manager, Modules::AUDIO_MODULE_BGM,
                                            Modules::AUDIO_MODULE_UI);
  AppBase::GameUpdate.Add(Bind(manager.Get(), &AudioManager::Update));
  // The ui classes get their click sound and their animation through these static hooks. A slider
  // node without an XClipletDirector is left alone.
  ui::OstrelButton::playClickAudio = &presentation::AudioUtils::ClickAudio;
  ui::OstrelSlider::playDirector = [](StageNode& node) {
    const auto director = node.GetComponent<presentation::XClipletDirector>();
    if (director) director->PlayByStartTime(0);
  };
}

void AddAudioListener() {
  const Weak<Camera> camera = Launcher::Instance()->uiCamera;
  // The launch cannot go on without this camera, since the audio listener sits on it.
  if (!camera) Throw(ErrorKind::NullReference, "the launcher has no uiCamera");
  camera->GetOrAddComponent<AudioListener>();
}

// Runs ahead of the steps, so TovinConfig is filled by the time SDKManager::Init starts.
void ConfigureSdk() {
  using sdk_infra::TovinConfig;
  const auto record = Launcher::RequireConfigration<host::SDKConfigration>();
  TovinConfig::domain = record->domain;
  TovinConfig::channelId = record->channelId;
  TovinConfig::isLandscape = record->isLandscape;
  TovinConfig::mini_game_version = record->mini_game_version;
}

void UsePatchedBundles() {
  const auto record = Launcher::RequireConfigration<host::ResConfigration>();
  if (record->loadType != host::ResLoadEnum::AssetBundle) return;
  // This appends to a static, so it must run once per process: a second call would make the ending
  // ".stagehost3d.stagehost3d".
  AbManager::MANIFEST_NAME += ".stagehost3d";
  AbManager::SetRESROOT(TovinSDK::GetHotCacheDir2());
  AbManager::MANIFEST_NAME_VERSION = Preferences::GetString("tovin-local-hot-version");
}

/// The value of "other" is the text of another JSON object; an object in its place is an error.
void TakeDebugFlag(const Json& extra) {
  const Json* other = extra.Find("other");
  if (!other) return;
  const Json settings = Json::Parse(other->AsText());
  // The comparison ignores case: "True" turns the flag on and "1" turns it off. Without the key,
  // isDebug keeps its value.
  if (const Json* debug = settings.Find("debug")) {
    GameApp::isDebug = ToLower(debug->Text()) == "true";
  }
}

void TakeRemotePair(const Json& extra, const std::string& extraData) {
  const auto record = Launcher::GetConfigration<RemotePackageConfigration>();
  if (!record) return;
  // The address and the version count as a pair. If one is missing, both are set to empty, so that
  // a new address is not joined to an old version.
  const bool isUsable = extra.Has("res_cdn") && extra.Has("res_version");
  const std::string url = isUsable ? extra.At("res_cdn").Text() : "";
  const std::string version = isUsable ? extra.At("res_version").Text() : "";
  record->SetRemoteUrl(url);
  record->SetRemoteVersion(version);
  if (!isUsable) Log::Error("SDK额外参数配置异常：" + extraData);
}

void WriteGameSwitches(LuaTable& table) {
  const auto game = Launcher::RequireConfigration<GameConfigration>();
  table.Set("showGuide", game->showGuide);
  table.Set("isQspDenyWordCheck", game->isQspDenyWordCheck);
  table.Set("verifyBattleVersion", game->verifyBattleVersion);
  table.Set("isTestFight", game->isTestFight);
  table.Set("showFightLog", game->showFightLog);
  table.Set("showAllServer", game->showAllServer);
  table.Set("isGoogle", game->isGoogle);
}

void WriteLanguages(LuaTable& table) {
  const auto record = Launcher::RequireConfigration<LocalizationConfigration>();
  table.Set("usedLang", record->usedLang);
  table.Set("langs", record->langs);
  table.Set("appInternalLangs", record->appInternalLangs);
}

void WriteResourceVersion(LuaTable& table) {
  const auto remote = Launcher::GetConfigration<RemotePackageConfigration>();
  std::string version;
  // Where remote packages are in use, their version is taken and the patch version is not looked
  // at, even if the remote one is empty. An empty result is written as "0.0.0".
  if (remote && remote->Enable && resources::ResourceManager::IS_BUNDLE) {
    table.Set("useRemoteRes", true);
    version = remote->GetRemoteVersion();
  } else if (const Json* patch = SDKManager::appInfo.Find("app_hot_update_version")) {
    version = patch->Text();
  }
  table.Set("resVersion", version.empty() ? "0.0.0" : version);
}

void WriteDebugSwitches(LuaTable& table) {
  // Without debug the keys are left out, so scripts read nil and not false.
  if (!GameApp::isDebug) return;
  using devtools::GameRuntimeDebugSettings;
  if (const auto debug = devtools::RuntimeDebugSettings::GetSetting<GameRuntimeDebugSettings>()) {
    table.Set("IsLuaProfiler", debug->LuaProfilerEnable);
  }
  table.Set("ShowDebug", true);
}

}  // namespace

void GameApp::Init() {
  LuaWrapPreloader::Start(host::LuaManager::PreCreateLuaEnv());
  StartAudio();
  AddAudioListener();
  ConfigureSdk();
  // Has to come before AppBase::Init, which may start the resource manager, and with it the use of
  // the manifest name and root set here.
  UsePatchedBundles();
  AppBase::Init();
}

// The order follows what each step needs. SDKManager::Init comes first because later steps read
// its extraData and ask the SDK for the language. The third step settles isDebug and the remote
// address and version, which the debug step and the remote steps come after.
void GameApp::CreateStartupProcesser(StepList& list) {
  list.push_back(New<AppStartupProcesserBrigge>(&SDKManager::Init));
  list.push_back(New<AppStartupProcesserBrigge>(&InitLanguage));
  list.push_back(New<AppStartupProcesserBrigge>(&InitDebugFlagAndServices));
  // Asked through a callback and not copied, because this list is built before
  // InitDebugFlagAndServices has settled isDebug.
  list.push_back(New<devtools::RuntimeDebugProcesser>(Callback<bool()>([] { return isDebug; })));
  // Remote packages are installed by their own step, and only where the launch record asks.
  const auto remote = Launcher::GetConfigration<RemotePackageConfigration>();
  // Enable is read while the list is built, so a step that changed it would be too late to add or
  // drop this one.
  if (remote && remote->Enable) list.push_back(New<RemoteResLoadingProcesser>());
  list.push_back(New<RemoteLuaLoadProcesser>());
}

void GameApp::InitLanguage(const Action& completion) {
  const auto record = Launcher::RequireConfigration<LocalizationConfigration>();
  // The record's language wins over that of the SDK. Whichever is taken must be supported: with an
  // empty usedLang and an SDK answer that the record does not list, the game runs in zh-CN, and
  // the SDK is told so.
  std::string language = record->usedLang.empty() ? TovinSDK::GetLanguage() : record->usedLang;
  if (!record->IsSupport(language)) {
    Console::LogWarning("需要的语言包[" + language + "]不存在，使用默认的中文语言包[zh-CN]");
    TovinSDK::SetLanguage(sdk_infra::TovinLangEnum::zh_CN);
    language = LocalizationConfigration::LANG_ZH_CN;
  }
  ui::Localization::Init(language, completion);
  record->usedLang = language;
  Console::Log(" 当前使用语言类型 " + language);
}

void GameApp::InitDebugFlagAndServices(const Action& completion) {
  if (SDKManager::extraData) InitSDKExtraData(*SDKManager::extraData);
  // After the extra data, so that the record can force debug on over a "false" from the SDK. It
  // cannot force it off.
  if (Launcher::RequireConfigration<GameConfigration>()->isForceIsDebug) isDebug = true;
  InitAfterSdk();
  completion();
}

void GameApp::InitSDKExtraData(const std::string& extraData) {
  try {
    // Empty text counts as an empty object, so TakeRemotePair still runs and clears the pair. JSON
    // that is not an object changes nothing.
    const Json extra = extraData.empty() ? Json::Object() : Json::Parse(extraData);
    if (!extra.IsObject()) return;
    TakeDebugFlag(extra);
    TakeRemotePair(extra, extraData);
  } catch (const Error& error) {
    // Bad extra data is logged and does not stop the launch. What was taken before the error
    // stays: if "other" fails to parse, the remote pair keeps its earlier values.
    Log::Error("解析SDK额外参数错误" + FullText(error));
  }
}

void GameApp::InitAfterSdk() {
  GameStepController::InitDownloadListener();
  GameStepController::LogEvent(GameStepController::AppStep, {{{"step", Value("-1995")}}});
  GameStepController::toLoginPageStartTime = Time::RealtimeSinceStartup();
  // The steps still to come run before GameStart, where AppBase has put this same call.
  resources::UiProxy::Start();
  Screen::SetSleepTimeout(Screen::NeverSleep);
  ui::InputGather::InitSingleton(true);
  using Checker = ui::UIScreenOrientationChecker;
  GameUpdate.Add(Bind(&Checker::Instance(), &Checker::Update));
}

void GameApp::InitLuaLaunchConfig(LuaTable& table) {
  // The base writes first, so a key set again below takes the value given here.
  AppBase::InitLuaLaunchConfig(table);
  WriteGameSwitches(table);
  WriteLanguages(table);
  WriteResourceVersion(table);
  WriteDebugSwitches(table);
  table.Set("internetReachability", Application::GetReachability());
  table.Set("isWechat", false);
  // Without a device_type from the SDK, osType is left out.
  if (const Json* kind = SDKManager::appInfo.Find("device_type")) table.Set("osType", kind->Text());
}

void GameApp::Update() {
  AppBase::Update();
  // Looked at after the GameUpdate handlers have run for this frame.
  if (Input::GetKeyDown(KeyCode::Escape)) EscapeManager::instans().CallEscape();
}

void GameApp::Describe(TypeBuilder<GameApp>& type) { type.StaticField("isDebug", &isDebug); }

}  // namespace ostrel::app
