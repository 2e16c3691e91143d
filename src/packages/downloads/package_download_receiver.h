#pragma once

#include <cstdint>

#include "reflect/object.h"

namespace ostrel::packages {

class PackageDownloadHandler;

/// What one requester wants of a shared package download, and the state of a package group. The
/// values are a precedence: among several requesters the highest wins.
enum class DownloadState : int32_t {
  None = 0,
  Stoped = 1,
  Completed = 2,
  Paused = 5,
  Downloading = 10
};
OSTREL_ENUM(DownloadState, "", None, Stoped, Completed, Paused, Downloading)

/// Hears of one package download. The calls may come from a transfer's thread, except OnSuccess,
/// OnFailed and OnStop, which come on the main thread. A script's table serves; its calls are
/// carried over to the main thread.
class IPackageDownloadReceiver {
  OSTREL_INTERFACE(IPackageDownloadReceiver, "")

 public:
  virtual void OnStart(PackageDownloadHandler& handler) = 0;
  virtual void OnStop(PackageDownloadHandler& handler) = 0;
  virtual void OnPause(PackageDownloadHandler& handler) = 0;
  virtual void OnResume(PackageDownloadHandler& handler) = 0;
  virtual void OnFailed(PackageDownloadHandler& handler, int32_t errorCode,
                        const std::string& message) = 0;
  virtual void OnSuccess(PackageDownloadHandler& handler) = 0;
  virtual void OnProgressChanged(PackageDownloadHandler& handler) = 0;
  virtual void OnReceiveData(PackageDownloadHandler& handler, uint64_t length,
                             bool isCachedData) = 0;
};

}  // namespace ostrel::packages
