/*
 * Simulates a payment: the player confirms or cancels, and the matching result goes to the
 * TovinSDKBridge. In debug mode the panel stays open with the purchase and the role, and its
 * buttons settle the matter. Otherwise the panel closes at once and a separate dialog asks about
 * the price. Both ways end in ReportAsPaid or SendCancelled, so a listener gets the same codes and
 * texts from either.
 */
#include "sdk/channels/default_sdk_imp.h"

#include "base/number.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/scroll_rect.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk/services/requests.h"
#include "sdk/tovin_sdk.h"
#include "sdk_infra/panels/panels.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

std::string Local(std::string_view key) { return TovinLocalizationManager::GetLocalText(key); }

/// The text of `key` in the SDK's language, with its {0} and {1} filled in.
std::string LocalFilled(std::string_view key, std::string_view first, std::string_view second) {
  std::string text = Local(key);
  // Replaces the first occurrence of each mark, 3 being a mark's length, and skips a mark that the
  // translation lacks. "{0} for {1}" with "6" and "Gem" becomes "6 for Gem". {1} is looked for
  // after `first` has gone in, so `first` must not contain it.
  for (const auto& [mark, value] : {std::pair{"{0}", first}, std::pair{"{1}", second}}) {
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, 3, value);
  }
  return text;
}

using Fields = std::initializer_list<std::pair<std::string_view, Value>>;

std::string Lines(Fields fields, std::string_view separator) {
  std::string lines;
  for (const auto& [name, value] : fields) {
    lines += fmt::format("{}={}{}", name, value.ToText(), separator);
  }
  return lines;
}

std::string PurchaseLines(const TovinPayInfo& purchase) {
  return Lines({{"CpOrderId", purchase.CpOrderId},
                {"CpExtra", purchase.CpExtra},
                {"BuyNum", purchase.BuyNum},
                {"CoinNum", purchase.CoinNum},
                {"OrderId", purchase.OrderId},
                {"Price", purchase.Price},
                {"ProductId", purchase.ProductId},
                {"ProductName", purchase.ProductName},
                {"ProductDesc", purchase.ProductDesc}},
               "\n");
}

/// Nothing has been paid: this is what lets a test server deliver the goods.
void ReportAsPaid(const TovinPayInfo& purchase) {
  const TextHandler log = [](const std::string& text) { Console::Log(text); };
  // Whatever the two handlers receive is only logged; Pay_Suc below goes out without regard to it.
  ServicePost(TovinSDKUrls::Pay_Callback_Url,
              Json::Object({{"order_id", purchase.OrderId}, {"money", purchase.Price}}),
              Spinner::Shown, log, log);
  TovinSDKBridge::GetInstance()->OnPCResult(TovinSDKCode::Pay_Suc, "PAY_SUC");
}

// A cancelled purchase has no code of its own: it arrives as Pay_Fail, and only the text
// PAY_CANCEL tells it apart.
void SendCancelled() {
  TovinSDKBridge::GetInstance()->OnPCResult(TovinSDKCode::Pay_Fail, "PAY_CANCEL");
}

void AskAboutPrice(const Ref<TovinPayInfo>& purchase, const Json& product) {
  constexpr int kEveryDigit = 10;
  // The product's price is a whole number of hundredths: 648 is shown as 6.48. Dividing by 100.0
  // and not by 100 keeps the fraction.
  const std::string price = SignificantText(IntegerAt(product, "price") / 100.0, kEveryDigit);
  // The first handler cancels and the second confirms. The second holds its own Ref to the
  // purchase, because the panel with the other one has been closed before this dialog opens.
  TovinConfirmDialog::Instance()->SetTips(
      LocalFilled("确定花费{0}元购买{1}？", price, product.At("name").Text()),
      [] {
        SendCancelled();
        TovinTips::Toast("PAY_CANCEL");
      },
      [purchase] {
        ReportAsPaid(*purchase);
        TovinTips::Toast("PAY_SUC");
      });
}

}  // namespace

std::string RoleLines(const TovinRoleInfo& role, std::string_view separator) {
  return Lines({{"RoleId", role.RoleId},
                {"RoleLevel", role.RoleLevel},
                {"RoleName", role.RoleName},
                {"ServerId", role.ServerId},
                {"ServerName", role.ServerName},
                {"VipLevel", role.VipLevel},
                {"Power", role.Power},
                {"CreateRoleTime", role.CreateRoleTime},
                {"Extra", role.Extra},
                {"MoneyNum", role.MoneyNum}},
               separator);
}

void DefaultSDKImp::Awake() {
  LocalizeTexts(*GetNode());
  // The buttons are found by their paths in the blueprint, so a child renamed there has to be
  // renamed here too.
  FindAt<Button>("PayPanel/PayConfirm")->onClick.Add(Bind(this, &DefaultSDKImp::OnPayConfirm));
  FindAt<Button>("PayPanel/CancelBt")->onClick.Add(Bind(this, &DefaultSDKImp::OnPayCancel));
}

void DefaultSDKImp::ShowOnly(std::string_view shown) {
  // An empty `shown` matches none of the names and so hides all three panels, which Close relies
  // on.
  for (const char* panel : {"LoginPanel", "PayPanel", "ReportPanel"}) {
    GetTransform()->Find(panel)->GetNode()->SetActive(panel == shown);
  }
}

void DefaultSDKImp::Pay(const Ref<TovinPayInfo>& payInfo, const Json& productDic) {
  // The button handlers read this after Pay has returned, when the parameter may be gone.
  cachePayInfo = payInfo;
  if (TovinSDK::IsDebug) return ShowPayPanel();
  // Close destroys this panel, so what follows is a free function that works from the parameters
  // and touches no member.
  Close();
  AskAboutPrice(payInfo, productDic);
}

void DefaultSDKImp::ShowPayPanel() {
  ShowOnly("PayPanel");
  // Both the purchase and its RoleInfo are dereferenced here, so a payment in debug mode has to
  // come with a role.
  FindAt<TextGraphic>("PayPanel/TextPanel/Text")
      ->SetText(Local("您正在进行购买操作，购买商品信息如下：") + "\n" +
                PurchaseLines(*cachePayInfo) + "\n" + Local("角色信息如下：") + "\n" +
                RoleLines(*cachePayInfo->RoleInfo, "\n"));
  FindAt<ScrollRect>("PayPanel/TextPanel")->SetVerticalNormalizedPosition(1);
}

void DefaultSDKImp::OnPayConfirm() {
  // The purchase is read from this panel's own field, so it is reported before Close gives the
  // panel up.
  ReportAsPaid(*cachePayInfo);
  Close();
}

void DefaultSDKImp::OnPayCancel() {
  SendCancelled();
  Close();
}

void DefaultSDKImp::Close() {
  ShowOnly({});
  DestroySelf();
}

void DefaultSDKImp::Describe(TypeBuilder<DefaultSDKImp>& type) {
  DescribeSingleUI(type, TovinResType::Blueprint, "TovinSDK/Blueprints/DefaultChannel");
}

}  // namespace ostrel::sdk
