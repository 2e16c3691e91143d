/*
 * Runs the start-up flow that moves the resource manager to remote packages, as a chain of static
 * steps and callbacks. StartInstall leads through Install and DoInstall to InitConfig, whose
 * answer starts the resource manager. Outcomes pass through Report to OnInstallResult, which
 * raises the app's events; failures carry a retry that re-enters the flow at the failed step.
 * After success a named package group may be offered, and its download starts with
 * SurePreDownload. Static state ties the steps together: isRelease turns late answers away, and
 * the weak mPackageManager is locked anew by later steps. A separate behaviour draws download
 * speed and frame rate.
 */
#include "packages/installer/remote_package_installer.h"

#include <fmt/format.h>

#include "base/files.h"
#include "base/url.h"
#include "engine/assets/asset_bundle.h"
#include "engine/device/application.h"
#include "engine/device/screen.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/game_time.h"
#include "host/launch_records.h"
#include "host/launcher.h"
#include "packages/download/download_manager.h"
#include "packages/groups/package_group.h"
#include "packages/manager/package_manager.h"
#include "packages/queues/download_policy.h"
#include "reflect/type_builder.h"
#include "resources/bundles/ab_manager.h"
#include "resources/bundles/manifest.h"
#include "resources/resource_manager.h"

namespace ostrel::packages {
namespace {

using engine::Console;
using host::Launcher;
using host::RemotePackageConfigration;
using resources::AbManager;
using resources::ResourceManager;

// Works on a copy of the hook, so a handler that replaces or clears the static hook while it runs
// does not destroy the callable under it. An empty hook is skipped, so the app need not set the
// events it does not want.
template <class Hook, class... A>
void Raise(const Hook& hook, A&&... arguments) {
  if (const auto copy = hook) engine::Guarded([&] { copy(std::forward<A>(arguments)...); });
}

std::string DefaultLocalConfigPath() {
  return path::Combine(engine::Application::GetPackedAssetsPath(),
                       std::string(PackageManager::CONFIG_NAME));
}

}  // namespace

// The flow

void RemotePackageInstaller::StartInstall(const std::optional<std::string>& groupName) {
  // The first OK result sets isInstall and Uninstall leaves it alone, so a later call ends here
  // without looking at groupName.
  if (isInstall) {
    Raise(OnComplete);
    return;
  }
  // Stored before Install because OnInstallResult reads it to choose between OnComplete and the
  // preload offer, and with remote packages switched off that result comes within this very call.
  preloadGroupName = groupName.value_or("");
  Install();
}

// Without a launch record the flow ends with OnComplete alone; isInstall stays false, so a later
// StartInstall tries again.
void RemotePackageInstaller::Install() {
  remoteConfigration = Launcher::GetConfigration<RemotePackageConfigration>();
  if (!remoteConfigration) {
    Raise(OnComplete);
    return;
  }
  Raise(OnStartInstallRemotePackage);
  DoInstall(&OnInstallResult);
}

void RemotePackageInstaller::DoInstall(ResultCallback resultHandler) {
  mResultCallback = std::move(resultHandler);
  // Cleared before any step runs: InitConfig, OnConfigAnswered and LoadManifestImpl return at once
  // while it is set.
  isRelease = false;
  const RemotePackageConfigration& record = *remoteConfigration;
  // With remote packages off or bundles not in use, the package manager and the hooks are left
  // alone, yet OK is still reported, so the app sees the same success and completion events as
  // after a real install.
  if (!record.Enable || !ResourceManager::IS_BUNDLE) {
    InitResourceManager(nullptr);
    Report(StateCode::OK, "OK", nullptr);
    return;
  }
  if (record.GetRemoteUrl().empty()) {
    Console::LogError("使用远程AB资源 但是没有设定远程CDN地址 RemoteURLRoot");
  }
  const Ref<PackageManager> manager = PackageManager::Instance().Lock();
  mPackageManager = manager;
  manager->SetRemoteURLRoot(record.GetRemoteUrl());
  manager->Version = record.GetRemoteVersion();
  manager->SaveToLocalDisk = record.SaveToDisk;
  manager->UseWWWRequest = record.UseWWWRequest;
  manager->PackagePacker = New<PackageZIPPacker>();
  manager->LoadAssetBundleOffset = AbManager::ASSETBUNDLE_OFFSET;
  // While this handler is set, a failed load does not answer its waiting callbacks with none. They
  // stay registered until the retry succeeds or the request is withdrawn, so a handler of
  // OnDownloadError decides when the load goes on.
  manager->OnDownloadABPackageFailed = [](const std::string& path, int32_t code,
                                          const std::string& message, const Retry& retry) {
    Console::LogWarning(fmt::format("资源下载失败：path:{},code:{},msg:{}", path, code, message));
    Raise(OnDownloadError, path, code, message, retry);
  };

  // InitResourceManager does nothing while this is false, so it has to be set before the
  // configuration is answered. The hooks below must be in place by then too, since with a remote
  // manifest the OK result comes from LoadManifestImpl.
  ResourceManager::ASYNC_INIT = true;
  AbManager::LoadImpl = &LoadImpl;
  if (record.UseRemoteManifest) AbManager::LoadManifaestImpl = &LoadManifestImpl;
  InitConfig();
}

// Also serves as the retry after INIT_CONFIG_ERROR, so it takes no arguments and checks its state
// afresh: a retry kept past Uninstall finds isRelease set and does nothing.
void RemotePackageInstaller::InitConfig() {
  if (isRelease) return;
  const Ref<PackageManager> manager = mPackageManager.Lock();
  if (!manager || !remoteConfigration) return;
  const Callback<void(bool)> answer = &OnConfigAnswered;
  if (remoteConfigration->UseRemoteConfig) {
    manager->InitFromHttpConfig(answer, DownloadPolicy_, remoteConfigration->CacheVersionFiles,
                                std::string(PackageManager::CONFIG_NAME));
  } else {
    InitFromLocalConfig(answer);
  }
}

void RemotePackageInstaller::InitFromLocalConfig(const Callback<void(bool)>& answer) {
  const std::string path = localConfigPath.value_or(DefaultLocalConfigPath());
  const auto request = New<engine::WebRequest>(path);
  // The address is the app's own, never one from a server.
  request->allowLocalFile = true;
  // The lambda holds the request, which keeps it alive until the answer arrives. A network error,
  // unreadable data and a vanished manager all end in answer(false), so OnConfigAnswered hears of
  // them in one way.
  request->WhenDone([request, answer] {
    if (PackageUtils::IsNetResultError(*request)) {
      Console::LogError(
          fmt::format("InitFromLocalConfig Error\n{}: {}", request->url, request->GetError()));
      return answer(false);
    }
    const Ref<PackageManager> manager = mPackageManager.Lock();
    Ref<RemoteResConfig> config;
    try {
      config = RemoteResConfig::From(request->GetData());
    } catch (const Error& error) {
      Console::LogError(fmt::format("InitFromLocalConfig Error\n{}", error.what()));
      return answer(false);
    }
    if (!manager) return answer(false);
    Console::Log("InitFromLocalConfig Success");
    // After a version change the manager initialises later, on the main thread.
    manager->InitFromConfig(config, DownloadPolicy_, [answer](bool ok) { answer(ok); });
  });
  request->Send();
}

// Both configuration sources end here. On failure InitConfig itself is the retry, so the
// configuration is fetched again from the source the launch record names.
void RemotePackageInstaller::OnConfigAnswered(bool ok) {
  if (isRelease) return;
  if (!ok) {
    Report(StateCode::INIT_CONFIG_ERROR, "", &InitConfig);
    return;
  }
  if (remoteConfigration && remoteConfigration->UseRemoteManifest) {
    // The manifest hook reports when it has the manifest.
    InitResourceManager(nullptr);
  } else {
    // Without a remote manifest the manifest hook is not set, so the resource manager's completion
    // has to report OK instead.
    InitResourceManager([] { Report(StateCode::OK, "OK", nullptr); });
  }
}

// A failure does not call the callback but keeps it in the retry, so whoever asked for the
// manifest goes on waiting until a later attempt succeeds.
void RemotePackageInstaller::LoadManifestImpl(const std::string& manifestName,
                                              const BundleReceiver& callback) {
  if (isRelease) return;
  const Ref<PackageManager> manager = mPackageManager.Lock();
  if (!manager) return;
  const bool cache = remoteConfigration && remoteConfigration->CacheVersionFiles;
  manager->RequestVersionConfigAb(
      manifestName,
      [callback](const Ref<engine::AssetBundle>& bundle) {
        // The answer may arrive after Uninstall, when the bundle must no longer be handed on.
        if (isRelease) return;
        // The bundle is handed over before the report, so its receiver has the manifest when the
        // success events reach the app.
        if (const auto give = callback) give(bundle);
        Report(StateCode::OK, "OK", nullptr);
      },
      [manifestName, callback](const std::string&) {
        if (isRelease) return;
        Report(StateCode::LOAD_MANIFEST_ERROR, manifestName,
               [manifestName, callback] { LoadManifestImpl(manifestName, callback); });
      },
      cache);
}

// The local copy keeps the handler alive if an event handler calls Uninstall, which clears
// mResultCallback while this call is still running. Without a handler the result is dropped.
void RemotePackageInstaller::Report(StateCode code, const std::string& info, const Retry& retry) {
  if (const auto handler = mResultCallback) handler(code, info, retry);
}

void RemotePackageInstaller::OnInstallResult(StateCode code, const std::string& info,
                                             const Retry& retry) {
  switch (code) {
    case StateCode::OK:
      // isInstall turns true only after this event, so a handler that asks IsInstall during a
      // first install still reads false, while a handler of OnComplete reads true.
      Raise(OnInstallRemotePackageSuccess);
      isInstall = true;
      // With a preload group named, OnComplete is held back until the group proves missing, is
      // downloaded or is cancelled.
      if (preloadGroupName.empty()) {
        Raise(OnComplete);
      } else {
        PreparePreload();
      }
      return;
    case StateCode::INIT_CONFIG_ERROR:
      Console::LogError("远程资源管理器初始化配置错误");
      Raise(OnPackageManagerConfigNetError, retry);
      return;
    case StateCode::LOAD_MANIFEST_ERROR:
      Console::LogError("远程资源管理器加载Manifest错误");
      Raise(OnPackageManagerConfigError, info, info, retry);
      return;
  }
  // Reached only by a value outside the three cases, since each of them returns.
  Raise(OnPackageManagerConfigError, info, std::string("未处理的错误"), retry);
}

// Clearing the hooks keeps new loads from coming here, and isRelease makes configuration and
// manifest answers still under way return early.
void RemotePackageInstaller::Uninstall() {
  mPackageManager = nullptr;
  mResultCallback = nullptr;
  isRelease = true;
  AbManager::LoadImpl = nullptr;
  AbManager::LoadManifaestImpl = nullptr;
}

void RemotePackageInstaller::InitResourceManager(const Callback<void()>& callback) {
  ResourceManager& resources = ResourceManager::Instance();
  if (ResourceManager::ASYNC_INIT) resources.InitAsync(callback);
}

// The bundle manager's loader

void RemotePackageInstaller::LoadImpl(const std::string& bundlePath, bool sync,
                                      const BundleReceiver& callback) {
  const auto answer = [callback](const Ref<engine::AssetBundle>& bundle) {
    if (const auto give = callback) give(bundle);
  };
  const auto bundles = AbManager::Instance();
  const auto record =
      bundles && bundles->manifest ? bundles->manifest->GetABInfo(bundlePath) : nullptr;
  // A missing bundle manager, a missing manifest, an unknown path and an empty HotfixName all lead
  // to the package manager.
  if (!record || record->HotfixName.empty()) {
    const Ref<PackageManager> manager = mPackageManager.Lock();
    // TryLoadAssetBundle returns false only before it has stored the callback, so answering none
    // here cannot answer the same request twice.
    if (!manager || !manager->TryLoadAssetBundle(bundlePath, callback)) answer(nullptr);
    return;
  }
  // A hot-fix copy is never fetched: the bundle manager's own lookup says where it lies.
  const std::string file = bundles->GetFilePath(*record);
  if (sync) return answer(engine::AssetBundle::LoadFromFile(file, AbManager::ASSETBUNDLE_OFFSET));
  const auto request = engine::AssetBundle::LoadFromFileAsync(file, AbManager::ASSETBUNDLE_OFFSET);
  request->WhenDone([request, answer] { answer(request->GetBundle()); });
}

// The preload group

void RemotePackageInstaller::PreparePreload() {
  const Ref<PackageManager> manager = mPackageManager.Lock();
  // Nothing is started here: the app can show the size from GetPreDownloadSize and then calls
  // SurePreDownload or CancelPreDownload.
  preloadGroup = manager ? manager->GetGroup(preloadGroupName) : nullptr;
  if (!preloadGroup) {
    Raise(OnComplete);
    return;
  }
  Raise(OnDownloadPreloadResPrepared);
}

void RemotePackageInstaller::SurePreDownload() {
  if (!preloadGroup) {
    Raise(OnComplete);
    return;
  }
  const Ref<PackageGroup> group = preloadGroup;
  group->ErrorHandMethod = PackageGroup::DownloadFileErrorHandMethod::Confirm;
  // The handlers are attached before Start, so that an event raised while starting is not missed.
  group->OnCompleted = &OnPreloadCompleted;
  // The group stores the handler below, so a strong reference inside it would make the group keep
  // itself alive.
  const Weak<PackageGroup> weak = group;
  group->OnProgressChanged_ = [weak] {
    if (const Ref<PackageGroup> held = weak.Lock()) Raise(OnProgressChanged, held->GetProgress());
  };
  group->OnError = &OnPreloadError;
  // This hook is handed over once, so OnPreloadSeedChange should be set before SurePreDownload;
  // the other events are looked up when they are raised.
  group->OnSpeedChanged = OnPreloadSeedChange;
  group->Start();
  Raise(OnStartDownloadPreloadRes);
}

void RemotePackageInstaller::OnPreloadCompleted() {
  Raise(OnPreloadResDownloadSuccess);
  Raise(OnComplete);
}

void RemotePackageInstaller::OnPreloadError(int32_t code, const std::string& message,
                                            const std::string& path, const std::string& url) {
  if (!preloadGroup) return;
  Console::LogWarning(fmt::format("预下载资源时发生错误，code:{},errorMessage:{},ab:{},url:{}",
                                  code, message, path, url));
  // The app may keep the retry for long, so it does not own the group. Neither error nor retry
  // raises OnComplete: the flow stays open until the group completes or CancelPreDownload is
  // called.
  const Weak<PackageGroup> weak = preloadGroup;
  const Retry retry = [weak] {
    if (const Ref<PackageGroup> group = weak.Lock()) group->Start();
  };
  Raise(OnPreloadResDownloadError, code, message, path, url, retry);
}

// Cancelling also ends the flow, so OnComplete is raised even when there is no group to stop.
void RemotePackageInstaller::CancelPreDownload() {
  if (preloadGroup) preloadGroup->Stop();
  Raise(OnComplete);
}

void RemotePackageInstaller::PausePreDownload() {
  if (preloadGroup) preloadGroup->Pause();
}

void RemotePackageInstaller::ResumePreDownload() {
  if (preloadGroup) preloadGroup->Resume();
}

// PreparePreload sets the group, so the sizes are of use from OnDownloadPreloadResPrepared on;
// without a group both are 0.
int64_t RemotePackageInstaller::GetPreDownloadSize(int64_t& downloaded) {
  downloaded = 0;
  if (!preloadGroup) return 0;
  downloaded = preloadGroup->GetDownloadedLength();
  return preloadGroup->GetTotalLength();
}

// ShowDownloadSpeed

std::string ShowDownloadSpeed::CountSize(int64_t n) {
  const double value = static_cast<double>(n);
  // The unit is chosen before rounding, each limit being 1024 times the one before: 1023 gives
  // 1023.00Byte/s, 1536 gives 1.50K/s and 1048576 gives 1.00M/s.
  if (n < 1024) return fmt::format("{:.2f}Byte/s", value);
  if (n < 1048576) return fmt::format("{:.2f}K/s", value / 1024);
  if (n < 1073741824) return fmt::format("{:.2f}M/s", value / 1048576);
  return fmt::format("{:.2f}G/s", value / 1073741824);
}

void ShowDownloadSpeed::Start() {
  DownloadManager::OnSpeedChanged = Bind(this, &ShowDownloadSpeed::OnSpeedChanged);
  style.fontSize = 28;
  style.textColor = engine::Color(1, 0, 0, 1);
}

void ShowDownloadSpeed::OnSpeedChanged(int bytesPerSecond) {
  speedDesc = CountSize(bytesPerSecond);
}

void ShowDownloadSpeed::OnGUI() {
  // Worked out at each call, so the labels follow a change of screen size; a width of 1920 puts
  // them at 1770.
  const float x = static_cast<float>(engine::Screen::GetWidth() - 150);
  engine::GUI::Label({x, 10, 200, 100}, speedDesc, style);
  // The counter starts at 0 and passes 9 on the eleventh call, then on the twenty-first and so on,
  // so the text changes once in ten calls. The figure is that of a single frame: a delta of 0.016
  // gives 62 after truncation, and a delta of 0 shows 0 instead of dividing by it.
  if (fpsRefreshC > 9) {
    const float delta = engine::Time::DeltaTime();
    fpsDesc = fmt::format("FPS:{}", delta > 0 ? static_cast<int64_t>(1 / delta) : 0);
    fpsRefreshC = 0;
  }
  engine::GUI::Label({x, 80, 200, 100}, fpsDesc, style);
  ++fpsRefreshC;
}

// Descriptions

void RemotePackageInstaller::Describe(TypeBuilder<RemotePackageInstaller>& type) {
  // A function pointer does not carry a default argument, so StartInstall is described twice, once
  // without a name and once with it.
  type.StaticMethod("StartInstall", [] { StartInstall(); })
      .StaticMethod("StartInstall", [](std::optional<std::string> name) { StartInstall(name); })
      .StaticMethod("Uninstall", &Uninstall)
      .StaticMethod("SurePreDownload", &SurePreDownload)
      .StaticMethod("CancelPreDownload", &CancelPreDownload)
      .StaticMethod("PausePreDownload", &PausePreDownload)
      .StaticMethod("ResumePreDownload", &ResumePreDownload)
      .StaticMethod("GetPreDownloadSize", &GetPreDownloadSize)
      .StaticProperty("isInstall", &IsInstall)
      .StaticProperty("isRelease", &IsRelease)
      .StaticField("localConfigPath", &localConfigPath)
      .StaticField("DownloadPolicy", &DownloadPolicy_)
      .StaticField("OnStartInstallRemotePackage", &OnStartInstallRemotePackage)
      .StaticField("OnInstallRemotePackageSuccess", &OnInstallRemotePackageSuccess)
      .StaticField("OnPackageManagerConfigError", &OnPackageManagerConfigError)
      .StaticField("OnPackageManagerConfigNetError", &OnPackageManagerConfigNetError)
      .StaticField("OnDownloadError", &OnDownloadError)
      .StaticField("OnDownloadPreloadResPrepared", &OnDownloadPreloadResPrepared)
      .StaticField("OnStartDownloadPreloadRes", &OnStartDownloadPreloadRes)
      .StaticField("OnProgressChanged", &OnProgressChanged)
      .StaticField("OnPreloadResDownloadSuccess", &OnPreloadResDownloadSuccess)
      .StaticField("OnPreloadResDownloadError", &OnPreloadResDownloadError)
      .StaticField("OnPreloadSeedChange", &OnPreloadSeedChange)
      .StaticField("OnComplete", &OnComplete);
}

void ShowDownloadSpeed::Describe(TypeBuilder<ShowDownloadSpeed>& type) {
  type.Field("speedDesc", &Self::speedDesc)
      .Field("fpsDesc", &Self::fpsDesc)
      .Field("fpsRefreshC", &Self::fpsRefreshC)
      .StaticMethod("CountSize", &CountSize);
}

}  // namespace ostrel::packages
