#pragma once

#include "sdk/channels/channel.h"

namespace ostrel::sdk {

class IPayment {
 public:
  virtual ~IPayment() = default;

  /// The products of the server that the player is logged in to. Answers 1501 or 1502.
  virtual void GetProductList(const std::string& langCode, const OptionalText& currencyCode) = 0;
  /// Answers 121 or 122.
  virtual void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo) = 0;
};

/// Keeps the product list, completes a purchase from it, has the server create the order and hands
/// that to the channel. Each order carries its own purchase, so that several may be under way.
class PaymentHandler final : public Object, public IPayment {
 public:
  /// Without a channel, purchases do nothing.
  explicit PaymentHandler(Ref<IChannel> channel) : _channel(std::move(channel)) {}

  static std::string GetDeviceUniqueIdentifier();

  void GetProductList(const std::string& langCode, const OptionalText& currencyCode) override;
  void Pay(const Ref<sdk_infra::TovinPayInfo>& payInfo) override;

 private:
  void OnProductList(const std::string& reply);
  Json OrderParameters(const sdk_infra::TovinPayInfo& payInfo);
  void CreateTovinOrder(const Ref<sdk_infra::TovinPayInfo>& tovinPayInfo, const Json& productDic);

  const Ref<IChannel> _channel;
};

}  // namespace ostrel::sdk
