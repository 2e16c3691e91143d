#pragma once

#include <cstdint>
#include <string>

#include "reflect/callback.h"
#include "reflect/object.h"

namespace ostrel::packages {

class DownloadHandler;

/// Told what a download does. OnProgressChanged comes on the thread that received the bytes, all
/// the others on the main thread.
class IDownloadHandlerReceiver {
  OSTREL_INTERFACE(IDownloadHandlerReceiver, "Ostrel.Download")

 public:
  virtual void OnStart(const Ref<DownloadHandler>& handler) = 0;
  virtual void OnStop(const Ref<DownloadHandler>& handler) = 0;
  virtual void OnPause(const Ref<DownloadHandler>& handler) = 0;
  virtual void OnResume(const Ref<DownloadHandler>& handler) = 0;
  virtual void OnFailed(const Ref<DownloadHandler>& handler, int errorCode,
                        const std::string& message) = 0;
  virtual void OnSuccess(const Ref<DownloadHandler>& handler) = 0;
  virtual void OnProgressChanged(const Ref<DownloadHandler>& handler) = 0;
  /// Once a frame with the bytes since the last one, cached bytes first.
  virtual void OnReceiveData(const Ref<DownloadHandler>& handler, uint64_t length,
                             bool isCachedData) = 0;
};

/// A receiver made of optional callbacks; it ignores OnReceiveData.
class DownloadHandlerReceiverListener : public Object, public IDownloadHandlerReceiver {
  OSTREL_CLASS(DownloadHandlerReceiverListener, Object, "Ostrel.Download")

 public:
  using HandlerCallback = Callback<void(const Ref<DownloadHandler>& handler)>;

  HandlerCallback onStart;
  HandlerCallback onStop;
  HandlerCallback onPause;
  HandlerCallback onResume;
  Callback<void(const Ref<DownloadHandler>& handler, int errorCode, const std::string& message)>
      onFailed;
  HandlerCallback onSuccess;
  /// Runs on the thread that received the bytes.
  HandlerCallback onProgressChanged;

  void OnStart(const Ref<DownloadHandler>& handler) override;
  void OnStop(const Ref<DownloadHandler>& handler) override;
  void OnPause(const Ref<DownloadHandler>& handler) override;
  void OnResume(const Ref<DownloadHandler>& handler) override;
  void OnFailed(const Ref<DownloadHandler>& handler, int errorCode,
                const std::string& message) override;
  void OnSuccess(const Ref<DownloadHandler>& handler) override;
  void OnProgressChanged(const Ref<DownloadHandler>& handler) override;
  void OnReceiveData(const Ref<DownloadHandler>& /*handler*/, uint64_t /*length*/,
                     bool /*isCachedData*/) override {}
};

/// The four control operations of a download.
class IDownloader {
 public:
  virtual ~IDownloader() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

}  // namespace ostrel::packages
