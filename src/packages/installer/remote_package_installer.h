#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/canvas/immediate_gui.h"
#include "engine/scene/behaviour.h"
#include "reflect/callback.h"

namespace ostrel::engine {
class AssetBundle;
}

namespace ostrel::host {
class RemotePackageConfigration;
}

namespace ostrel::packages {

class DownloadPolicy;
class PackageGroup;
class PackageManager;

/// Switches the resource manager over to remote packages: it configures the package manager from
/// the launch record, hooks the bundle manager's loads, obtains the catalogue, initialises the
/// resources, and then may offer one package group for download.
class RemotePackageInstaller {
  OSTREL_STATIC_CLASS(RemotePackageInstaller, "")

 public:
  enum class StateCode { OK = 0, LOAD_MANIFEST_ERROR = 1, INIT_CONFIG_ERROR = 2 };
  OSTREL_NESTED_ENUM(StateCode, "RemotePackageInstaller", OK, LOAD_MANIFEST_ERROR,
                     INIT_CONFIG_ERROR)

  using Retry = Callback<void()>;
  using BundleReceiver = Callback<void(const Ref<engine::AssetBundle>& bundle)>;

  /// The packed catalogue; none means the packed folder's "ABConfig.bytes".
  static inline std::optional<std::string> localConfigPath;
  /// None selects the default policy.
  static inline Ref<DownloadPolicy> DownloadPolicy_;

  static inline Callback<void()> OnStartInstallRemotePackage;
  static inline Callback<void()> OnInstallRemotePackageSuccess;
  static inline Callback<void(const std::string& info, const std::string& message,
                              const Retry& retry)>
      OnPackageManagerConfigError;
  static inline Callback<void(const Retry& retry)> OnPackageManagerConfigNetError;
  static inline Callback<void(const std::string& path, int32_t code, const std::string& message,
                              const Retry& retry)>
      OnDownloadError;
  static inline Callback<void()> OnDownloadPreloadResPrepared;
  static inline Callback<void()> OnStartDownloadPreloadRes;
  static inline Callback<void(float progress)> OnProgressChanged;
  static inline Callback<void()> OnPreloadResDownloadSuccess;
  static inline Callback<void(int32_t code, const std::string& message, const std::string& path,
                              const std::string& url, const Retry& retry)>
      OnPreloadResDownloadError;
  static inline Callback<void(int32_t bytesPerSecond)> OnPreloadSeedChange;
  static inline Callback<void()> OnComplete;

  static bool IsInstall() { return isInstall; }
  static bool IsRelease() { return isRelease; }

  /// After a first success it only repeats OnComplete.
  static void StartInstall(const std::optional<std::string>& groupName = std::nullopt);
  static void Install();
  /// Unhooks the bundle manager and stops pending retries; IsInstall stays as it was.
  static void Uninstall();

  static void SurePreDownload();
  static void CancelPreDownload();
  static void PausePreDownload();
  static void ResumePreDownload();
  /// The preload group's total length, and in `downloaded` what it holds of it.
  static int64_t GetPreDownloadSize(int64_t& downloaded);

  /// The bundle manager's hooks while installed.
  static void LoadImpl(const std::string& bundlePath, bool sync, const BundleReceiver& callback);
  static void LoadManifestImpl(const std::string& manifestName, const BundleReceiver& callback);

  static void InitResourceManager(const Callback<void()>& callback);

 private:
  using ResultCallback =
      std::function<void(StateCode code, const std::string& info, const Retry& retry)>;

  static void DoInstall(ResultCallback resultHandler);
  static void InitConfig();
  static void InitFromLocalConfig(const Callback<void(bool)>& answer);
  static void OnConfigAnswered(bool ok);
  static void Report(StateCode code, const std::string& info, const Retry& retry);
  static void OnInstallResult(StateCode code, const std::string& info, const Retry& retry);
  static void PreparePreload();
  static void OnPreloadCompleted();
  static void OnPreloadError(int32_t code, const std::string& message, const std::string& path,
                             const std::string& url);

  static inline bool isRelease = true;
  static inline Weak<PackageManager> mPackageManager;
  static inline Ref<host::RemotePackageConfigration> remoteConfigration;
  static inline bool isInstall = false;
  static inline std::string preloadGroupName;
  static inline Ref<PackageGroup> preloadGroup;
  static inline ResultCallback mResultCallback;
};

/// A debug overlay of the download speed and the frame rate.
class ShowDownloadSpeed final : public engine::Behaviour {
  OSTREL_CLASS(ShowDownloadSpeed, engine::Behaviour, "")

 public:
  std::string speedDesc;
  std::string fpsDesc;
  engine::GUIStyle style;
  int32_t fpsRefreshC = 0;

  /// Two decimals, in Byte/s, K/s, M/s or G/s.
  static std::string CountSize(int64_t bytesPerSecond);

 protected:
  void Start() override;
  void OnGUI() override;

 private:
  void OnSpeedChanged(int bytesPerSecond);
};

}  // namespace ostrel::packages
