/*
 * Takes a charge from the amount panel to the payment app and reports how it ended. The panel
 * turns the amount into hundredths, starts a ChargeFlow and closes. The flow makes an order with
 * one request, gets the payment data for it with a second, and hands the result to
 * AndroidPayBridge. The bridge calls the Java activity, and the answer comes back through paySuc,
 * payCancel or payFail to the flow, which it holds as its callback. A separate confirmation panel
 * offers two buttons with callbacks.
 */
#include "sdk/account/charge.h"

#include "base/number.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/device/java_bridge.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk_infra/named_node.h"

namespace ostrel::sdk {
namespace {

using Line = const std::string&;

constexpr const char* kAmount = "Vyr_PAY_Money/Vyr_Moeny_Input";
constexpr const char* kOrderFailed = "支付失败，创建订单错误";

// The first text goes only to the console, the second to the game's charge callback.
void Fail(Line logLine, const char* message) {
  Console::Log(logLine);
  VyrSDK::Report(&VyrSDKCallback::onChargeFail, message);
}

/// In hundredths; nothing for what is no number, or has more than two decimals.
std::optional<int> PriceOf(std::string_view amount) {
  const std::optional<float> units = TryParse<float>(amount);
  // "12.34" becomes 1234, while "12.345" becomes 1234.5, which is no integer and gives nothing.
  // Going through text with seven digits, about what a float holds, drops the rounding noise that
  // the multiplication can leave.
  return units ? TryParse<int>(SignificantText(*units * 100.0f, 7)) : std::nullopt;
}

/// The reply of either server, if it says yes.
std::optional<Json> Accepted(Line body) {
  // A body that is not JSON, a missing or null status, and any status other than "1" all give the
  // same empty result, so callers need a single check.
  std::optional<Json> reply = Json::TryParse(body);
  const Json* status = reply ? reply->Find("status") : nullptr;
  return status && !status->IsNull() && status->Text() == "1" ? reply : std::nullopt;
}

void SetUnlessEmpty(Json& query, const char* key, Line value) {
  // An empty value leaves the key out of the query altogether.
  if (!value.empty()) query.Set(key, value);
}

/// One charge, from the choice of the payment app on. Its requests and the bridge keep it alive.
class ChargeFlow final : public Object, public AndroidPayCallback {
 public:
  ChargeFlow(VyrChargeInfo info, VyrPayChannel channel)
      : vyrChargeInfo(std::move(info)), cachePayChannel(channel) {}

  void CreateOrder() {
    Json query = Json::Object({{"open_id", VyrUser::uid},
                               {"real_money", vyrChargeInfo.Price},
                               {"pay_type", VyrConstants::pay_envoriment}});
    SetUnlessEmpty(query, "cps", VyrSDKInterface::Instance().getMark());
    SetUnlessEmpty(query, "pid", VyrSDKInterface::Instance().getPid());
    VyrNetUtils::Instance()->doGET(VyrUtils::GetRequestURL(VyrConstants::createOrderUrl(), query),
                                   Bind(this, &ChargeFlow::OnOrder), [](Line error) {
                                     Fail("create order fail:" + error, kOrderFailed);
                                   });
  }

  void onAndroidPaySuc(Line orderId, Line) override {
    Console::Log("android pay suc");
    VyrSDK::Report(&VyrSDKCallback::onChargeSuc, orderId);
  }
  // A cancelled payment is reported through onChargeFail as well; only the message tells it from a
  // failure.
  void onAndroidPayCancel(Line) override { Fail("android pay cacel", "支付失败，用户取消支付"); }
  void onAndroidPayFail(Line, Line) override { Fail("android pay failed", kOrderFailed); }

 private:
  void OnOrder(Line body) {
    const std::optional<Json> reply = Accepted(body);
    if (!reply) return;
    const Json& data = reply->At("data");
    // The server's order number and amount replace the local ones, so the second request and the
    // payment app work with what the server has recorded. This has to happen before PaymentQuery
    // reads them.
    vyrChargeInfo.OrderId = data.At("cp_order").Text();
    vyrChargeInfo.Price = Parse<int>(data.At("amount").Text());
    VyrNetUtils::Instance()->doGET(VyrUtils::GetRequestURL(VyrConstants::payUrl, PaymentQuery()),
                                   Bind(this, &ChargeFlow::OnPaymentOrder),
                                   [](Line error) { Fail("OnPayFail:" + error, kOrderFailed); });
  }

  Json PaymentQuery() const {
    Json query = Json::Object({{"pay_type", VyrConstants::pay_envoriment},
                               {"pid", VyrSDKInterface::Instance().getPid()}});
    SetUnlessEmpty(query, "cps", VyrSDKInterface::Instance().getMark());
    query.Set("gid", VyrConstants::gid);
    query.Set("channel", cachePayChannel == VyrPayChannel::WX ? "wx" : "ali");
    query.Set("name", vyrChargeInfo.ProductName);
    query.Set("money", vyrChargeInfo.Price);
    query.Set("cp_order", vyrChargeInfo.OrderId);
    query.Set("type", VyrChargeView::pay_type_sdk);
    return query;
  }

  void OnPaymentOrder(Line body) {
    const std::optional<Json> reply = Accepted(body);
    if (!reply) return;
    const std::string order = OrderForApp(reply->At("data")).Dump();
    const Weak<AndroidPayBridge> bridge = AndroidPayBridge::getInstance();
    // Set before the app is called, because the answer is delivered to whatever callback the
    // bridge holds. The bridge has room for one, so a later charge replaces this one. Its
    // reference also keeps the flow alive once both requests are done.
    bridge->setPayCallback(Ref<ChargeFlow>(this));
    if (cachePayChannel == VyrPayChannel::WX) bridge->wxPay(order);
    if (cachePayChannel == VyrPayChannel::Ali) bridge->aliPay(order);
  }

  Json OrderForApp(const Json& data) const {
    Json order = Json::Object({{"orderId", vyrChargeInfo.OrderId}, {"extras", ""}});
    if (cachePayChannel != VyrPayChannel::WX) {
      // For Ali the whole payload is one text, passed on untouched; any other kind of data is
      // replaced by an empty Json value.
      order.Set("aliOrderInfo", data.IsText() ? data : Json());
      return order;
    }
    // Pairs of the key that the Java side is given and the key in the server's reply, so "package"
    // is read and sent on as "packageValue".
    static constexpr std::pair<const char*, const char*> kFields[] = {
        {"appId", "appid"},       {"partnerId", "partnerid"},
        {"prepayId", "prepayid"}, {"packageValue", "package"},
        {"nonceStr", "noncestr"}, {"timeStamp", "timestamp"},
        {"sign", "sign"}};
    for (const auto& [key, source] : kFields) order.Set(key, data.At(source).Text());
    return order;
  }

  VyrChargeInfo vyrChargeInfo;
  const VyrPayChannel cachePayChannel;
};

}  // namespace

Weak<AndroidPayBridge> AndroidPayBridge::getInstance() {
  return sdk_infra::ComponentOnNamedNode<AndroidPayBridge>(game_object_name);
}

void AndroidPayBridge::Awake() {
  // Fetched once and kept for later calls; without a Java side the field stays as it was
  // constructed.
  if (JavaBridge::Current().HasJavaSide()) activity_ = JavaBridge::Current().CurrentActivity();
}

void AndroidPayBridge::CallActivity(std::string_view method, Line json) const {
  Guarded([&] { JavaBridge::Current().Call(activity_, method, std::array{Value(json)}); });
}

template <class Delivery>
void AndroidPayBridge::Deliver(Line json, Delivery delivery) const {
  // The local reference keeps the receiver alive even if it sets another callback while it is
  // being called. With no callback set, the message is dropped.
  const Ref<AndroidPayCallback> callback = callback_;
  // Parsing sits inside the guard together with the delivery, so a malformed message is handled
  // like a callback that throws.
  if (callback) Guarded([&] { delivery(*callback, Json::Parse(json)); });
}

void AndroidPayBridge::paySuc(Line json) {
  Deliver(json, [](AndroidPayCallback& callback, const Json& message) {
    callback.onAndroidPaySuc(message.At("orderId").Text(), message.At("extras").Text());
  });
}

void AndroidPayBridge::payCancel(Line json) {
  Deliver(json, [](AndroidPayCallback& callback, const Json& message) {
    callback.onAndroidPayCancel(message.At("orderId").Text());
  });
}

void AndroidPayBridge::payFail(Line json) {
  Deliver(json, [](AndroidPayCallback& callback, const Json& message) {
    callback.onAndroidPayFail(message.At("orderId").Text(), message.At("msg").Text());
  });
}

void AndroidPayBridge::Describe(TypeBuilder<AndroidPayBridge>& type) {
  type.Hidden()
      .Method("paySuc", &AndroidPayBridge::paySuc)
      .Method("payCancel", &AndroidPayBridge::payCancel)
      .Method("payFail", &AndroidPayBridge::payFail);
}

void VyrChargeView::Awake() { At<InputField>(kAmount)->ActivateInputField(); }

void VyrChargeView::Start() {
  OnClick("Vyr_PAY_ALI", Bind(this, &VyrChargeView::PayWithAli));
  OnClick("Vyr_PAY_WX", Bind(this, &VyrChargeView::PayWithWx));
  OnClick("Vyr_Close_Btn", Bind(this, &VyrChargeView::Cancel));
  CollectInputs();
}

void VyrChargeView::show(const VyrChargeInfo& info) {
  vyrChargeInfo = info;
  const Weak<InputField> amount = At<InputField>(kAmount);
  // Prices are held in hundredths, so 1234 is shown as 12.34. Dividing by 100.0 rather than 100
  // keeps the decimals.
  amount->SetText(RealText(info.Price / 100.0));
  amount->readOnly = true;
}

void VyrChargeView::Pay(VyrPayChannel channel) {
  // The price is read back from the field, not taken from the stored info. If it cannot be read,
  // the panel stays open with a tip and no charge starts.
  const std::optional<int> price = PriceOf(TextAt(kAmount));
  if (!price) {
    constexpr const char* kBadPrice = "请输入正确的价格，小数精确2位！！！";
    VyrTips::GetInstance()->showTips(kBadPrice);
    return Console::Log(kBadPrice);
  }
  vyrChargeInfo.Price = *price;
  // The flow gets its own copy of the charge info, so removing the panel below does not affect it.
  // Nothing here keeps the flow; its bound request callbacks do.
  New<ChargeFlow>(vyrChargeInfo, channel)->CreateOrder();
  Console::Log(channel == VyrPayChannel::Ali ? "user use ali pay" : "user use wx pay");
  remove();
}

void VyrChargeView::Cancel() {
  remove();
  // No flow exists yet at this point, so the panel has to report the end of the charge itself.
  Fail("user cacel pay", "支付失败，用户取消订单");
}

void VyrChargeView::Describe(TypeBuilder<VyrChargeView>& type) { type.Hidden(); }

void VyrPaySecondConfirm::Awake() {
  OnClick("Cancel", Bind(this, &VyrPaySecondConfirm::Cancel));
  OnClick("Confirm", Bind(this, &VyrPaySecondConfirm::Confirm));
}

void VyrPaySecondConfirm::SetTips(std::string_view tipContent, Callback<void()> onClickLeftBtn,
                                  Callback<void()> onClickRightBtn) {
  At<TextGraphic>("Tips")->SetText(tipContent);
  onLeft_ = std::move(onClickLeftBtn);
  onRight_ = std::move(onClickRightBtn);
}

// The callback is taken by value because removing the panel may end the life of the members it was
// copied from. It runs after the removal, and an empty one just closes the panel.
void VyrPaySecondConfirm::Close(Callback<void()> callback) {
  remove();
  if (callback) callback();
}

void VyrPaySecondConfirm::Describe(TypeBuilder<VyrPaySecondConfirm>& type) { type.Hidden(); }

}  // namespace ostrel::sdk
