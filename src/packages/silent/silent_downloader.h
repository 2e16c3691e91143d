#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packages/catalog/remote_res_config.h"
#include "reflect/callback.h"

namespace ostrel::packages {

class PackageGroup;

/// Fetches, one at a time and in the background, every package under the catalogue group
/// "root_group", and remembers across launches how far it got. Lua drives it by calling
/// TryDownload again and again.
class SilentDownloader {
  OSTREL_STATIC_CLASS(SilentDownloader, "")

 public:
  enum class SilentDownloadState { None = 0, Loading = 1, Complete = 2 };
  OSTREL_NESTED_ENUM(SilentDownloadState, "SilentDownloader", None, Loading, Complete)

  static inline Callback<void()> OnPauseAction;
  static inline Callback<void()> OnResumeAction;
  static inline Callback<void()> OnStopAction;
  static inline Callback<void()> OnCompletedAction;
  static inline Callback<void()> OnTempCompletedAction;
  static inline Callback<void(int64_t totalLength, const std::string& path)> OnTempStartAction;
  static inline Callback<void(int64_t bytesPerSecond)> OnSpeedChangedAction;
  static inline Callback<void(float progress)> OnTotalProgressChangedAction;
  static inline Callback<void(int32_t code, const std::string& message, const std::string& path,
                              const std::string& url)>
      OnErrorAction;
  /// The resume file, below the persistent data folder.
  static inline std::string saveFileName = "download_index.txt";

  static void TryDownload();
  static void Start();
  static void Pause();
  static void Resume();
  /// A package that is loading is taken again by the next TryDownload after a Start.
  static void Stop();
  static void RetryDownload();
  /// Puts the current package behind all the others, so that the next one is taken.
  static void MoveToEnd();

  static SilentDownloadState GetState() { return state; }
  static bool GetIsRemote() { return IsRemote; }
  static int32_t GetCurrentDownloadIndex() { return currentDownloadIndex; }
  static const std::vector<Ref<PackageInfo>>& GetAbList() { return abList; }

 private:
  static void Initialize();
  static void TakeNext();
  static void StartGroup(const Ref<PackageInfo>& package);
  static void OnPackageCompleted();
  static void EndOfPass();
  static void SaveIndex(int32_t index);
  static void ForgetGroup();
  static int32_t ListLength() { return static_cast<int32_t>(abList.size()); }

  static inline Ref<PackageGroup> currentGroup;
  static inline bool IsRemote = false;
  static inline int32_t lastDownloadIndex = -1;
  static inline int32_t currentDownloadIndex = -1;
  static inline SilentDownloadState state = SilentDownloadState::None;
  static inline bool isInit = false;
  static inline std::vector<Ref<PackageInfo>> abList;
  static inline bool canRun = true;
};

/// Writes the package paths of one catalogue group as a JSON list file.
class CreatePreloadFile {
  OSTREL_STATIC_CLASS(CreatePreloadFile, "")

 public:
  /// Written before every path.
  static inline std::string RootDir;

  /// The group's own packages, then its children's, lowest priority first. The paths are written
  /// as they are, unescaped, as the readers of the file expect. False when writing fails.
  static bool Create(const std::string& groupName, const Ref<RemoteResConfig>& config,
                     const std::string& outputPath, const std::string& rootDir);
};

}  // namespace ostrel::packages
