#include "app/remote_res_loading_processer.h"

#include <fmt/format.h>

#include <memory>

#include "app/lua_sources/custom_lua_loader.h"
#include "core/log/log.h"
#include "engine/scene/game_time.h"
#include "host/launch_records.h"
#include "packages/installer/remote_package_installer.h"
#include "packages/manager/package_manager.h"
#include "resources/resource_manager.h"

namespace ostrel::app {
namespace {

using host::RemotePackageConfigration;
using packages::PackageManager;
using packages::RemotePackageInstaller;
using resources::ResourceManager;

constexpr std::string_view kPreloadGroup = "launch_preload";
constexpr std::string_view kDialogTitle = "提示";
constexpr std::string_view kDialogText = "资源加载失败，请重新尝试";
constexpr std::string_view kRetryButton = "重新尝试";

}  // namespace

bool RemoteResLoadingProcesser::IsRemote() const {
  return configration && configration->Enable && ResourceManager::IS_BUNDLE;
}

void RemoteResLoadingProcesser::Enter() {
  configration = host::Launcher::GetConfigration<RemotePackageConfigration>();
  if (!IsRemote()) return SetCompeted();
  StartLoading();
}

void RemoteResLoadingProcesser::Exist() {
  if (const auto manager = PackageManager::Existing()) manager->RetryTimes = 3;
  ui = nullptr;
  configration = nullptr;
  retryCalls.clear();
  currentCalls.clear();
}

void RemoteResLoadingProcesser::StartLoading() {
  RemotePackageInstaller::OnStartInstallRemotePackage = [] { Log::Info("开始安装远程资源管理"); };
  RemotePackageInstaller::OnInstallRemotePackageSuccess = [] {};
  RemotePackageInstaller::OnPackageManagerConfigError =
      Bind(this, &RemoteResLoadingProcesser::OnConfigError);
  RemotePackageInstaller::OnPackageManagerConfigNetError =
      Bind(this, &RemoteResLoadingProcesser::OnConfigNetError);
  RemotePackageInstaller::OnDownloadError = Bind(this, &RemoteResLoadingProcesser::OnDownloadError);
  RemotePackageInstaller::OnComplete = Bind(this, &RemoteResLoadingProcesser::OnInstallComplete);
  RemotePackageInstaller::StartInstall();
}

void RemoteResLoadingProcesser::OnInstallComplete() {
  Log::Info("远程资源管理安装完成");
  // Only now: the package address is fixed at the first package request, which comes after.
  PackageManager::ABS_DIR_NAME = "StreamingAssets";
  PackageManager::ABDirectorName = PackageManager::ABS_DIR_NAME;
  PackageManager::Instance()->RetryTimes = 1;
  launcher->StartFrameloop(LoadAll(this));
}

Frameloop RemoteResLoadingProcesser::LoadAll(Ref<RemoteResLoadingProcesser> self) {
  co_await Preload(self);
  if (self->ui) {
    if (const Weak<StageNode> node = self->ui->GetStageNode()) {
      self->GetApp()->SetLaunchLoadingUi(node);
    }
  }
  self->SetCompeted();
}

Frameloop RemoteResLoadingProcesser::Preload(Ref<RemoteResLoadingProcesser> self) {
  if (!self->IsRemote()) co_return;
  const auto config = PackageManager::Instance()->GetConfig();
  const auto group = config ? config->GetGroup(kPreloadGroup) : nullptr;
  if (!group) {
    // Nothing to preload: scripts keep coming from their bundles.
    Log::Warning(fmt::format("没有配置{}", kPreloadGroup));
    co_return;
  }
  const size_t count = group->AbList.size();
  if (count == 0) co_return;
  const auto loaded = std::make_shared<size_t>(0);
  const Retry completed = [loaded] { ++*loaded; };
  for (const auto& package : group->AbList) self->LoadBundle(package->Path, completed);
  while (*loaded < count) co_await NextFrame();
  CustomLuaLoader::Init();
  Log::Info("预下载AB下载完成");
}

void RemoteResLoadingProcesser::LoadBundle(const std::string& path, const Retry& completed) {
  // Weak, since the step keeps its retries: the app's list keeps the step.
  const Weak<RemoteResLoadingProcesser> weak = this;
  const auto answer = [weak, path, completed](const Ref<AssetBundle>& bundle,
                                              const std::string& bundlePath) {
    const Ref<RemoteResLoadingProcesser> self = weak.Lock();
    if (!self) return;
    if (!bundle) {
      self->retryCalls.push_back([weak, path, completed] {
        if (const Ref<RemoteResLoadingProcesser> again = weak.Lock()) {
          again->LoadBundle(path, completed);
        }
      });
      Log::Error("ab资源加载失败 " + path);
      self->ShowRetryDialog();
      return;
    }
    self->OnBundleLoaded(bundle, bundlePath);
    completed();
  };
  ResourceManager::Instance().LoadAssetBundle(path, answer, false);
}

void RemoteResLoadingProcesser::OnBundleLoaded(const Ref<AssetBundle>& bundle,
                                               const std::string& bundlePath) {
  // The three source bundles are copied out and may go; any other stays for the whole run.
  if (bundlePath.starts_with("luascripts")) {
    CustomLuaLoader::PreheatLuaScript(*bundle);
  } else if (bundlePath.starts_with("configs")) {
    CustomLuaLoader::PreheatLuaConfig(*bundle);
  } else if (bundlePath.starts_with("protobuffs")) {
    CustomLuaLoader::PreheatProto(*bundle);
  } else {
    ResourceManager::Instance().AddRefCount(bundlePath, "");
  }
}

// Failures

void RemoteResLoadingProcesser::OnDownloadError(const std::string& path, int32_t code,
                                                const std::string& message, const Retry& retry) {
  Log::Error(fmt::format("资源下载失败:{},path:{},code:{}", message, path, code));
  retryCalls.push_back(retry);
  ShowRetryDialog();
}

void RemoteResLoadingProcesser::OnConfigNetError(const Retry& retry) {
  Log::Error("OnPackageManagerConfigNetError");
  ShowConfigDialog(retry);
}

void RemoteResLoadingProcesser::OnConfigError(const std::string& path, const std::string& message,
                                              const Retry& retry) {
  Log::Error("OnPackageManagerConfigError:" + message + ",path:" + path);
  ShowConfigDialog(retry);
}

void RemoteResLoadingProcesser::ShowRetryDialog() {
  if (isDialogShow) return;
  const Retry retryAll = Bind(this, &RemoteResLoadingProcesser::RetryAll);
  if (ui) {
    ui->ShowDialog(kDialogTitle, kDialogText, std::string(kRetryButton), retryAll, std::string(),
                   nullptr);
  } else {
    RetryLater(retryAll);
  }
  isDialogShow = true;
}

void RemoteResLoadingProcesser::ShowConfigDialog(const Retry& retry) {
  if (ui) {
    ui->ShowDialog(kDialogTitle, kDialogText, std::string(kRetryButton), retry, std::string(),
                   nullptr);
  } else {
    RetryLater(retry);
  }
}

void RemoteResLoadingProcesser::RetryAll() {
  isDialogShow = false;
  currentCalls.clear();
  while (!retryCalls.empty()) {
    currentCalls.push_back(std::move(retryCalls.front()));
    retryCalls.pop_front();
  }
  // A copy: a retry that fails at once queues again, and may raise a new dialog.
  const std::vector<Retry> calls = currentCalls;
  for (const Retry& retry : calls) {
    if (retry) retry();
  }
}

void RemoteResLoadingProcesser::RetryLater(const Retry& retry) {
  launcher->StartFrameloop(AfterASecond(retry));
}

Frameloop RemoteResLoadingProcesser::AfterASecond(Retry retry) {
  for (float waited = 0; waited < 1; waited += engine::Time::UnscaledDeltaTime()) {
    co_await NextFrame();
  }
  if (retry) retry();
}

}  // namespace ostrel::app
