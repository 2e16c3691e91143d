/*
 * Fetches the product list and turns a purchase into an order that the channel then charges.
 * GetProductList must have succeeded before Pay, because Pay looks the product up in
 * TovinSDKCache::Product_List. From there TakeProduct fills in the purchase, CreateTovinOrder
 * posts the order, and the reply's order data is added before the channel's own Pay runs. With a
 * channel set, failures on this path are answered with Pay_Fail.
 */
#include "sdk/services/payment_handler.h"

#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "sdk/services/requests.h"
#include "sdk_infra/log.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/records.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/utils.h"

namespace ostrel::sdk {

using namespace sdk_infra;

namespace {

constexpr const char* kOrderFailed = "CREATE_ORDER_FAIL";

void FailPayment(const std::string& reason) { SendResult(TovinSDKCode::Pay_Fail, reason); }

// Translates the status of a refused order into the text the game receives. A status not listed,
// such as 1103, counts as a general order failure.
const char* RefusalOf(int status) {
  switch (status) {
    case 1000:
      return "REAL_NAME_INCOMPLETE";
    case 1001:
      return "LOGIN_DISABLE";
    case 1100:
      return "PAY_FAIL_8";
    case 1101:
      return "PAY_FAIL_16";
    case 1102:
      return "PAY_FAIL_18";
    default:
      return kOrderFailed;
  }
}

// Returns a copy, since the parsed list ends with this call. A blank id or a cached list that is
// not a JSON array finds nothing, products without an id are passed over, and the first match
// wins.
std::optional<Json> FindProduct(const std::string& id) {
  const std::optional<Json> products = Json::TryParse(TovinSDKCache::Product_List);
  if (IsBlank(id) || !products || !products->IsArray()) return std::nullopt;
  for (const Json& product : products->Items()) {
    const Json* own = product.Find("id");
    if (own && !own->IsNull() && own->Text() == id) return product;
  }
  return std::nullopt;
}

// Overwrites what the game put into these fields with the values of the cached list, so the order
// carries the listed price. Id is left alone: it is the list's "id", while ProductId takes the
// separate "product_id".
void TakeProduct(TovinPayInfo& purchase, const Json& product) {
  purchase.Price = IntegerAt(product, "price");
  purchase.ProductId = product.At("product_id").Text();
  purchase.ProductName = product.At("name").Text();
  purchase.ProductDesc = product.At("desc").Text();
  purchase.Currency = product.At("currency").Text();
}

// An order_id that is not text leaves OrderId unset, and an extension that is not an object
// becomes an empty Json.
void TakeOrder(TovinPayInfo& purchase, const Json& order) {
  const Json& id = order.At("order_id");
  const Json& extension = order.At("extension");
  purchase.OrderId = id.IsText() ? OptionalText(id.AsText()) : std::nullopt;
  purchase.Extension = extension.IsObject() ? extension : Json();
}

void OnOrderError(const std::string& error) {
  SdkLog::i("Pay failed" + error);
  FailPayment(error);
}

}  // namespace

std::string PaymentHandler::GetDeviceUniqueIdentifier() { return Device::GetUniqueId(); }

void PaymentHandler::GetProductList(const std::string& langCode, const OptionalText& currencyCode) {
  // Needs both logins: the channel's, and the one to a game server that stores server_id.
  if (!TovinSDKCache::IsChannelLogin() || IsBlank(TovinSDKCache::server_id)) {
    return SendResult(TovinSDKCode::Get_Product_List_Fail, "NEED_LOGIN");
  }
  Json parameters =
      Json::Object({{"server_id", TovinSDKCache::server_id}, {"lang_code", langCode}});
  // The currency is left out, not sent as null, when the game names none.
  if (currencyCode) parameters.Set("currency", *currencyCode);
  ServicePost(TovinSDKUrls::Get_Product_List_Url, std::move(parameters), Spinner::Shown,
              Bind(this, &PaymentHandler::OnProductList),
              SendTextAs(TovinSDKCode::Get_Product_List_Fail));
}

void PaymentHandler::OnProductList(const std::string& reply) {
  const auto bean = TovinNetworkBean::Parse(reply);
  if (!bean.IsSuccess()) return SendResult(TovinSDKCode::Get_Product_List_Fail, bean.Msg);
  const Json* products = bean.Data.Find("product_list");
  if (!products) return SendResult(TovinSDKCode::Get_Product_List_Fail, "数据解析错误");
  // Cached before the channel hears of it, so a Pay started from the channel's handler already
  // finds the products. A failed reply returns above and leaves the earlier list in place.
  TovinSDKCache::Product_List = products->Dump();
  if (_channel) _channel->DealProductList(Json::Object({{"product_list", *products}}).Dump());
}

// With no channel set it returns without answering. Otherwise payInfo is filled in place, so
// whoever shares the Ref sees the changes.
void PaymentHandler::Pay(const Ref<TovinPayInfo>& payInfo) {
  if (!_channel) return;
  const std::optional<Json> product = FindProduct(payInfo->Id.value_or(""));
  if (!product) {
    SdkLog::e("支付失败，商品id不存在");
    return FailPayment("PRODUCT_INVALID");
  }
  // Covers the steps up to posting the order, including errors thrown by OrderParameters. The
  // reply handler has a guard of its own.
  const bool isOrdered = Guarded([&] {
    TakeProduct(*payInfo, *product);
    CreateTovinOrder(payInfo, *product);
  });
  if (!isOrdered) FailPayment(kOrderFailed);
}

Json PaymentHandler::OrderParameters(const TovinPayInfo& payInfo) {
  const TovinRoleInfo& role = *payInfo.RoleInfo;
  Json extension = _channel->GetSDKExtension();
  if (!extension.IsObject()) Throw(ErrorKind::NullReference, "the channel has no extension data");
  // The device id is added to the channel's data before it is dumped, so it travels inside the
  // "sdk_extension" text and not as a field of its own.
  extension.Set("tovin_phone_device", GetDeviceUniqueIdentifier());
  return TovinUtils::DeleteEmpty(Json::Object({{"server_id", role.ServerId},
                                               {"server_name", role.ServerName},
                                               {"tovin_uid", TovinSDKCache::tovin_uid},
                                               {"channel_uid", TovinSDKCache::channel_uid},
                                               {"id", payInfo.Id},
                                               {"product_name", payInfo.ProductName},
                                               {"product_desc", payInfo.ProductDesc},
                                               {"price", payInfo.Price},
                                               {"currency", payInfo.Currency},
                                               {"cp_orderid", payInfo.CpOrderId},
                                               {"cp_extra", payInfo.CpExtra},
                                               {"role_id", role.RoleId},
                                               {"role_name", role.RoleName},
                                               {"sdk_extension", extension.Dump()}}));
}

void PaymentHandler::CreateTovinOrder(const Ref<TovinPayInfo>& tovinPayInfo,
                                      const Json& productDic) {
  // Holds all it needs by value, because the reply may come after Pay has returned and its local
  // product is gone. Keeping the channel as well makes the one that supplied the extension data
  // finish the purchase, even if _channel is replaced meanwhile.
  const auto onReply = [channel = _channel, tovinPayInfo, productDic](const std::string& text) {
    const auto reply = TovinNetworkBean::Parse(text);
    if (!reply.IsSuccess()) return FailPayment(RefusalOf(reply.Status));
    const bool isHandedOver = Guarded([&] {
      // The order id and extension must be in the purchase before the channel receives it.
      TakeOrder(*tovinPayInfo, reply.Data);
      channel->Pay(tovinPayInfo, productDic);
    });
    if (!isHandedOver) FailPayment(kOrderFailed);
  };
  ServicePost(TovinSDKUrls::Create_Order_Url, OrderParameters(*tovinPayInfo), Spinner::Shown,
              onReply, &OnOrderError);
}

}  // namespace ostrel::sdk
