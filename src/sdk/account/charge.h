#pragma once

#include "sdk/account/vyr_sdk.h"
#include "sdk/account/vyr_ui.h"

namespace ostrel::sdk {

/// Hears how the payment app has ended. A class that implements it derives from Object too.
class AndroidPayCallback {
 public:
  virtual ~AndroidPayCallback() = default;
  virtual void onAndroidPaySuc(const std::string& orderId, const std::string& extras) = 0;
  virtual void onAndroidPayCancel(const std::string& orderId) = 0;
  virtual void onAndroidPayFail(const std::string& orderId, const std::string& msg) = 0;
};

/// Hands a payment order to the host app's Java side, and takes its answer.
class AndroidPayBridge final : public Behaviour {
  OSTREL_CLASS(AndroidPayBridge, Behaviour, "VyrSpace")

 public:
  static constexpr const char* game_object_name = "vyr_pay_game_object";

  static Weak<AndroidPayBridge> getInstance();

  void setPayCallback(Ref<AndroidPayCallback> callback) { callback_ = std::move(callback); }
  /// The Java side sets the payment apps up by itself.
  void initPaySDK() {}
  // Without a Java side these log an error, and no answer follows.
  void aliPay(const std::string& json) { CallActivity("aliPay", json); }
  void wxPay(const std::string& json) { CallActivity("wxPay", json); }

  // The engine messages of the Java side.
  void paySuc(const std::string& json);
  void payCancel(const std::string& json);
  void payFail(const std::string& json);

 protected:
  void Awake() override;

 private:
  void CallActivity(std::string_view method, const std::string& json) const;
  template <class Delivery>
  void Deliver(const std::string& json, Delivery delivery) const;

  Value activity_;
  Ref<AndroidPayCallback> callback_;
};

/// Shows the amount and lets the player pick a payment app. The charge goes on without it, to
/// onChargeSuc or onChargeFail; one that a server turns down ends without either.
class VyrChargeView final : public VyrPanel<VyrChargeView> {
  OSTREL_CLASS(VyrChargeView, VyrPanel<VyrChargeView>, "VyrSpace")

 public:
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/VyrChargeView";
  static constexpr const char* pay_type_web = "web";
  static constexpr const char* pay_type_sdk = "sdk";

  void show(const VyrChargeInfo& info);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override { SwitchFocusOnTab(); }

 private:
  void PayWithAli() { Pay(VyrPayChannel::Ali); }
  void PayWithWx() { Pay(VyrPayChannel::WX); }
  void Pay(VyrPayChannel channel);
  void Cancel();

  VyrChargeInfo vyrChargeInfo;
};

/// Asks once more, for callers that want to; the charge itself does not.
class VyrPaySecondConfirm final : public VyrPanel<VyrPaySecondConfirm> {
  OSTREL_CLASS(VyrPaySecondConfirm, VyrPanel<VyrPaySecondConfirm>, "VyrSpace")

 public:
  static constexpr const char* kBlueprint = "VyrSDK/Blueprints/VyrSecondConfirmView";

  /// Left cancels and right confirms; either closes the panel.
  void SetTips(std::string_view tipContent, Callback<void()> onClickLeftBtn,
               Callback<void()> onClickRightBtn);

 protected:
  void Awake() override;

 private:
  void Cancel() { Close(onLeft_); }
  void Confirm() { Close(onRight_); }
  void Close(Callback<void()> callback);

  Callback<void()> onLeft_, onRight_;
};

}  // namespace ostrel::sdk
