#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/scene/frameloop.h"
#include "host/loading_ui.h"
#include "host/startup_processer.h"

namespace ostrel::host {
class RemotePackageConfigration;
}

namespace ostrel::app {

/// The launch step of a build whose bundles come as remote packages: it installs them, loads the
/// bundles of the catalogue group "launch_preload", and has the scripts, config scripts and schemas
/// of those bundles served from memory. An app adds it to its own list.
///
/// Failures wait behind one retry dialog on the loading screen. Without a loading screen they are
/// retried by themselves a second later, so that the launch cannot stall for want of a button.
class RemoteResLoadingProcesser final : public host::AppStartupProcesser {
 public:
  explicit RemoteResLoadingProcesser(Ref<host::ILauncherLoadingUi> ui = nullptr)
      : ui(std::move(ui)) {}

  void Enter() override;
  void Exist() override;

 private:
  using Retry = Callback<void()>;

  void StartLoading();
  void OnInstallComplete();
  static Frameloop LoadAll(Ref<RemoteResLoadingProcesser> self);
  static Frameloop Preload(Ref<RemoteResLoadingProcesser> self);
  void LoadBundle(const std::string& path, const Retry& completed);
  void OnBundleLoaded(const Ref<AssetBundle>& bundle, const std::string& bundlePath);

  void OnDownloadError(const std::string& path, int32_t code, const std::string& message,
                       const Retry& retry);
  void OnConfigNetError(const Retry& retry);
  void OnConfigError(const std::string& path, const std::string& message, const Retry& retry);
  void ShowRetryDialog();
  void ShowConfigDialog(const Retry& retry);
  void RetryAll();
  void RetryLater(const Retry& retry);
  static Frameloop AfterASecond(Retry retry);
  bool IsRemote() const;

  Ref<host::ILauncherLoadingUi> ui;
  Ref<host::RemotePackageConfigration> configration;
  std::deque<Retry> retryCalls;
  bool isDialogShow = false;
  std::vector<Retry> currentCalls;
};

}  // namespace ostrel::app
