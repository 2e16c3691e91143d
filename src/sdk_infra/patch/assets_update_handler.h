#pragma once

#include <string>

#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk_infra {

/// The update operations of the facade. The folder of all three flows is PatchFolder's.
class IAssetsUpdate {
 public:
  virtual ~IAssetsUpdate() = default;

  virtual void GetHotUpdateInfo(const std::string& url) = 0;
  virtual void StartHotUpdate() = 0;
  virtual void GetHotUpdateInfo2(const std::string& url) = 0;
  virtual void StartHotUpdate2() = 0;
  virtual void GetGameResUpdataInfo(const std::string& url, const std::string& version) = 0;
  virtual void StartDownloadGameRes() = 0;
  virtual void ClearCache() = 0;
  virtual void ClearCache2() = 0;
};

/// Turns the events of the update flows into results, and tells at each initialisation whether the
/// app's package has changed. Made by New; it registers itself with the dispatcher.
class AssetsUpdateHandler final : public Object,
                                  public IAssetsUpdate,
                                  public TovinListenerHandler::IEvent {
 public:
  AssetsUpdateHandler();

  void GetHotUpdateInfo(const std::string& url) override;
  void StartHotUpdate() override;
  void GetHotUpdateInfo2(const std::string& url) override;
  void StartHotUpdate2() override;
  void GetGameResUpdataInfo(const std::string& url, const std::string& version) override;
  void StartDownloadGameRes() override;
  void ClearCache() override;
  void ClearCache2() override;

  void OnEvent(int /*code*/, const std::string& /*data*/) override { CallForceUpdate(); }

 private:
  static void CallForceUpdate();
};

}  // namespace ostrel::sdk_infra
