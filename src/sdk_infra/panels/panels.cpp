/*
 * Runs the SDK's two dialogs, its spinner and its toast, and translates the texts of a panel. The
 * dialogs and the toast find their widgets by path in Awake, so the node names in the blueprints
 * must match the strings here, and the other methods rely on what Awake found. Callbacks are
 * stored in members and read at the click, so setting them again replaces them without adding a
 * handler. The spinner ends by a timer or by hide, the toast by a frameloop of its own.
 */
#include "sdk_infra/panels/panels.h"

#include "base/text.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk_infra {
namespace {

constexpr int kSpinnerLimitSeconds = 28;
constexpr float kSpinnerDegreesPerSecond = -200;

std::string Local(std::string_view key) { return TovinLocalizationManager::GetLocalText(key); }

}  // namespace

void LocalizeTexts(const StageNode& panel) {
  for (const Weak<TextGraphic>& text :
       panel.GetComponentsInChildren<TextGraphic>(Inactive::Include)) {
    const std::string shown = Local(text->GetText());
    if (shown != text->GetText()) text->SetText(shown);
  }
}

void TovinDialog::Awake() {
  titleText = FindAt<TextGraphic>("DialogPanel/Title");
  messageText = FindAt<TextGraphic>("DialogPanel/Message");
  leftBtn = FindAt<Button>("DialogPanel/LeftBtn");
  rightBtn = FindAt<Button>("DialogPanel/RightBtn");
  middleBtn = FindAt<Button>("DialogPanel/MiddleBtn");
  dialogPanel = FindAt<Image>("DialogPanel");
  // Comes last: the caller fills in the texts and callbacks while the dialog is hidden, then calls
  // Show.
  Hide();
}

void TovinDialog::Start() {
  CloseOnClick(leftBtn, &TovinDialog::onClickLeft);
  CloseOnClick(rightBtn, &TovinDialog::onClickRight);
  CloseOnClick(middleBtn, &TovinDialog::onClickMiddle);
  ChangeImageAtPath(middleBtn->GetComponent<Image>(), kRightSprite);
  ChangeImageAtPath(rightBtn->GetComponent<Image>(), kRightSprite);
  ChangeImageAtPath(dialogPanel, kPanelSprite);
  ChangeImageAtPath(leftBtn->GetComponent<Image>(), kLeftSprite);
}

// Takes a pointer to the member, not the callback itself: SetCallback may run after Start, and the
// click must find the newest one.
void TovinDialog::CloseOnClick(const Weak<Button>& button, Action TovinDialog::* callback) {
  button->onClick.Add([self = Weak(this), callback] {
    // Copied out first, because the member belongs to the dialog that DestroySelf ends. With the
    // dialog hidden before the callback runs, the callback can put up something else in its place.
    const Action chosen = (*self).*callback;
    self->Hide();
    self->DestroySelf();
    chosen();
  });
}

// The form with one button: it also switches the outer buttons off and the middle one on.
void TovinDialog::SetAll(std::string_view title, std::string_view msg,
                         std::string_view middileBtnText) {
  SetTitle(Local(title));
  SetMessage(Local(msg));
  SetMiddleBtnText(Local(middileBtnText));
  leftBtn->GetNode()->SetActive(false);
  rightBtn->GetNode()->SetActive(false);
  middleBtn->GetNode()->SetActive(true);
}

// Sets texts only; which buttons are active stays as the blueprint or an earlier call left it.
void TovinDialog::SetAll(std::string_view title, std::string_view msg, std::string_view leftBtnText,
                         std::string_view rightBtnText) {
  SetTitle(Local(title));
  SetMessage(Local(msg));
  SetLeftBtnText(Local(leftBtnText));
  SetRightBtnText(Local(rightBtnText));
}

void TovinDialog::SetTitle(std::string_view title) { titleText->SetText(title); }
void TovinDialog::SetMessage(std::string_view msg) { messageText->SetText(msg); }
void TovinDialog::SetLeftBtnText(std::string_view text) { LabelOf(*leftBtn)->SetText(text); }
void TovinDialog::SetRightBtnText(std::string_view text) { LabelOf(*rightBtn)->SetText(text); }
void TovinDialog::SetMiddleBtnText(std::string_view text) { LabelOf(*middleBtn)->SetText(text); }

void TovinDialog::SetCallback(Action left, Action right, Action middle) {
  onClickLeft = std::move(left);
  onClickRight = std::move(right);
  onClickMiddle = std::move(middle);
}

void TovinDialog::Describe(TypeBuilder<TovinDialog>& type) {
  DescribeSingleUI(type, TovinResType::Blueprint, "TovinSDK/Blueprints/TovinDialogView");
}

void TovinConfirmDialog::Awake() {
  tips = FindAt<TextGraphic>("Tips");
  cancelBt = FindAt<Button>("Cancel");
  confirmBt = FindAt<Button>("Confirm");
  // Here, and so once: a handler for each SetTips would confirm a payment twice.
  cancelBt->onClick.Add(Bind(this, &TovinConfirmDialog::Cancel));
  confirmBt->onClick.Add(Bind(this, &TovinConfirmDialog::Confirm));
  // The labels written in the blueprint are their own keys in the text table. A button without a
  // label is left alone.
  for (const Weak<Button>& button : {cancelBt, confirmBt}) {
    if (const auto label = button->GetComponentInChildren<TextGraphic>()) {
      label->SetText(Local(label->GetText()));
    }
  }
}

void TovinConfirmDialog::SetTips(std::string_view tipContent, Callback<void()> onClickLeftBtn,
                                 Callback<void()> onClickRightBtn) {
  // Shown as given, without a look-up in the text table, so the caller passes a finished text.
  tips->SetText(tipContent);
  onClickLeft = std::move(onClickLeftBtn);
  onClickRight = std::move(onClickRightBtn);
}

// The callback is a reference to a member of this dialog, so it must run before DestroySelf.
// Destroying first would need a copy, as TovinDialog::CloseOnClick makes.
void TovinConfirmDialog::Close(const Callback<void()>& callback) {
  callback();
  DestroySelf();
}

void TovinConfirmDialog::Describe(TypeBuilder<TovinConfirmDialog>& type) {
  DescribeSingleUI(type, TovinResType::Blueprint, "TovinSDK/Blueprints/TovinSecondConfirmView");
}

void TovinLoading::show() {
  GetNode()->SetActive(true);
  // The old timer goes first, so each show starts the limit afresh: shown at 0 s and again at 20
  // s, the spinner ends at 48 s, not at 28 s.
  TovinTimmer::Instance()->RemoveTimmer(timer);
  // Held weakly, since the timer belongs to TovinTimmer and may fire after the spinner is
  // destroyed.
  const auto expire = [self = Weak(this)] {
    if (self) self->hide();
  };
  timer = New<TovinTimmer::TimmerEntity>(expire, false, 1, kSpinnerLimitSeconds, 0, false);
  TovinTimmer::Instance()->AddTimmer(timer);
}

void TovinLoading::hide() {
  GetNode()->SetActive(false);
  // Empties the member while handing its timer over, so that no later call removes the same timer
  // twice.
  TovinTimmer::Instance()->RemoveTimmer(std::exchange(timer, nullptr));
}

void TovinLoading::Update() {
  // Scaled by the frame's time, so the speed does not hang on the frame rate: a frame of 0.02 s
  // turns it by -4 degrees, and a full turn takes 1.8 s.
  GetTransform()->Rotate(Vector3{0, 0, 1}, kSpinnerDegreesPerSecond * Time::DeltaTime());
}

void TovinLoading::Describe(TypeBuilder<TovinLoading>& type) {
  DescribeSingleUI(type, TovinResType::Blueprint, "TovinSDK/Blueprints/TovinLoadingView");
}

void TovinTips::Awake() {
  tipsText = FindAt<TextGraphic>("Tips/Text");
  GetNode()->SetActive(false);
}

void TovinTips::ShowTips(std::string_view tips, const std::vector<std::string>& adds) {
  // Only `tips` is looked up. The added parts follow without a separator, so a caller that wants a
  // space or a colon must pass it.
  const std::string text = Local(tips) + Join(adds, "");
  if (text.empty()) return;
  tipsText->SetText(text);
  GetNode()->SetActive(true);
  StartFrameloop(HideLater());
}

void TovinTips::Toast(std::string_view tips, const std::vector<std::string>& adds) {
  if (const Weak<TovinTips> toast = Instance()) toast->ShowTips(tips, adds);
}

Frameloop TovinTips::HideLater() {
  co_await WaitForSeconds(showTime);
  DestroySelf();
}

void TovinTips::Describe(TypeBuilder<TovinTips>& type) {
  DescribeSingleUI(type, TovinResType::Blueprint, "TovinSDK/Blueprints/TovinTipsView");
}

}  // namespace ostrel::sdk_infra
