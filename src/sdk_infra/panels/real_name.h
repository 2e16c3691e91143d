#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "sdk_infra/panels/single_ui.h"

namespace ostrel::engine {
class InputField;
}

namespace ostrel::sdk_infra {

/// Takes a name and a national ID, has the server verify them, and polls while that is pending.
class TovinRealName final : public TovinSingleUI<TovinRealName> {
  OSTREL_CLASS(TovinRealName, TovinSingleUI<TovinRealName>, "TovinSpace")

 public:
  using OnRealNameSuc = Callback<void(int flag, const std::string& crc)>;
  using OnRealNameFail = Callback<void(const std::string& message)>;

  /// It closes after a success, and stays open for another attempt after a failure.
  void show(OnRealNameSuc realNameSuc, OnRealNameFail realNameFail);
  void startQueryRealNameStatus();
  void remove() { DestroySelf(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  static constexpr int kWindowSeconds = 30;

  void Submit();
  void OnSubmitReply(const std::string& text);
  void OnSubmitError(const std::string& error);
  void Succeed(const Json& data);

  Frameloop Poll();
  void QueryStatus();
  void OnStatusReply(const std::string& text);
  void OnStatusError(const std::string& error);
  void GiveUp(const std::string& message);
  void clearQueryStatus();

  Weak<TextGraphic> title, content, nameHint, cardHint;
  Weak<InputField> nameInput, cardInput;
  Weak<Button> confirmBtn;
  Weak<Image> mainPanel;
  std::vector<Weak<InputField>> inputs;
  OnRealNameSuc onRealNameSuc;
  OnRealNameFail onRealNameFail;
  int totalTime = kWindowSeconds;
  Weak<Routine> polling_;
  int queriesInFlight_ = 0;
};

}  // namespace ostrel::sdk_infra
