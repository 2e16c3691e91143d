#pragma once

#include "sdk/account/vyr_ui.h"

// One of these three panels shows at a time. A reply or a toast that outlives its panel leads
// nowhere.
namespace ostrel::sdk {

/// Ends in onLoginSuc, once the toast is over, or in onLoginFail.
class VyrLoginView final : public VyrPanel<VyrLoginView> {
  OSTREL_CLASS(VyrLoginView, VyrPanel<VyrLoginView>, "VyrSpace")

 public:
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/VyrLoginView";

 protected:
  void Start() override;
  void Update() override { SwitchFocusOnTab(); }

 private:
  void FillFromRecord();
  void Login();
  void OnLoggedIn(const VyrResponse& reply);
  void Finish();
  void Cancel();
  void OpenRegister();
  void OpenReset();
};

class VyrRegistView final : public VyrPanel<VyrRegistView> {
  OSTREL_CLASS(VyrRegistView, VyrPanel<VyrRegistView>, "VyrSpace")

 public:
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/VyrRegistView";

 protected:
  void Start() override;
  void Update() override { SwitchFocusOnTab(); }

 private:
  void AskForCaptcha();
  void ShowAgreement();
  void HideAgreement();
  void Register();
  void OnRegistered(const VyrResponse& reply);
  void BackToLogin();
};

class VyrResetView final : public VyrPanel<VyrResetView> {
  OSTREL_CLASS(VyrResetView, VyrPanel<VyrResetView>, "VyrSpace")

 public:
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/VyrResetView";

 protected:
  void Start() override;
  void Update() override { SwitchFocusOnTab(); }

 private:
  void AskForCaptcha();
  void Reset();
  void OnReset(const VyrResponse& reply);
  void BackToLogin();
};

}  // namespace ostrel::sdk
