#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk_infra/panels/single_ui.h"
#include "sdk_infra/timers/timmer.h"

namespace ostrel::sdk_infra {

/// The SDK's panels are written in Chinese, and each of their texts is its own key in the SDK's
/// text table, which holds it in the other languages. This shows every text of the panel, active or
/// not, in the SDK's language; a text that the table lacks stays as written.
void LocalizeTexts(const StageNode& panel);

/// A message with one button or two. It is hidden until Show, and a click destroys it before the
/// button's callback runs.
class TovinDialog final : public TovinSingleUI<TovinDialog> {
  OSTREL_CLASS(TovinDialog, TovinSingleUI<TovinDialog>, "TovinSpace")

 public:
  using Action = Callback<void()>;

  // These two look their texts up in the text table; the other setters do not.
  void SetAll(std::string_view title, std::string_view msg, std::string_view middileBtnText);
  void SetAll(std::string_view title, std::string_view msg, std::string_view leftBtnText,
              std::string_view rightBtnText);

  void SetTitle(std::string_view title);
  void SetMessage(std::string_view msg);
  void SetLeftBtnText(std::string_view text);
  void SetRightBtnText(std::string_view text);
  void SetMiddleBtnText(std::string_view text);
  void SetCallback(Action onClickleft, Action onClickRight, Action onClickMiddle = {});

  void Show() { GetNode()->SetActive(true); }
  void Hide() { GetNode()->SetActive(false); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void CloseOnClick(const Weak<Button>& button, Action TovinDialog::* callback);

  Weak<TextGraphic> titleText, messageText;
  Weak<Button> leftBtn, rightBtn, middleBtn;
  Weak<Image> dialogPanel;
  Action onClickLeft, onClickRight, onClickMiddle;
};

/// Asks once more. It shows from its creation, and a click destroys it after the callback.
class TovinConfirmDialog final : public TovinSingleUI<TovinConfirmDialog> {
  OSTREL_CLASS(TovinConfirmDialog, TovinSingleUI<TovinConfirmDialog>, "TovinSpace")

 public:
  /// Left cancels and right confirms.
  void SetTips(std::string_view tipContent, Callback<void()> onClickLeftBtn,
               Callback<void()> onClickRightBtn);

 protected:
  void Awake() override;

 private:
  void Cancel() { Close(onClickLeft); }
  void Confirm() { Close(onClickRight); }
  void Close(const Callback<void()>& callback);

  Weak<TextGraphic> tips;
  Weak<Button> cancelBt, confirmBt;
  Callback<void()> onClickLeft, onClickRight;
};

/// The spinner. Shows are not counted: the first hide ends it, as do 28 s after the last show.
class TovinLoading final : public TovinSingleUI<TovinLoading> {
  OSTREL_CLASS(TovinLoading, TovinSingleUI<TovinLoading>, "TovinSpace")

 public:
  void show();
  void hide();

 protected:
  void Update() override;

 private:
  Ref<TovinTimmer::TimmerEntity> timer;
};

/// The toast.
class TovinTips final : public TovinSingleUI<TovinTips> {
  OSTREL_CLASS(TovinTips, TovinSingleUI<TovinTips>, "TovinSpace")

 public:
  /// The table's text of `tips`, then `adds` as they are.
  void ShowTips(std::string_view tips, const std::vector<std::string>& adds = {});
  /// ShowTips on the instance; nothing when the blueprint is missing.
  static void Toast(std::string_view tips, const std::vector<std::string>& adds = {});

 protected:
  void Awake() override;

 private:
  Frameloop HideLater();

  Weak<TextGraphic> tipsText;
  float showTime = 3;
};

}  // namespace ostrel::sdk_infra
