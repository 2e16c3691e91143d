#pragma once

#include "sdk/channels/channel.h"
#include "sdk_infra/results/listener_handler.h"

namespace ostrel::sdk {

class ITovinCore {
 public:
  virtual ~ITovinCore() = default;

  /// With an empty `initUrl` the channel says where the service addresses come from.
  virtual void Init(bool isDebug, const std::string& initUrl) = 0;
  /// Answers 2201 or 2202.
  virtual void GetInitExtraData() = 0;
  virtual bool Exit() = 0;
  /// A null dictionary counts as an empty one.
  virtual OptionalText ExtendFuc(const std::string& funcName, const Json& dictionary) = 0;
  /// Answers 141, and quits, or 142.
  virtual void ShowExitDialog() = 0;
  /// Empty before Init.
  virtual Ref<IChannel> GetChannelSDK() const = 0;
  virtual void SetChannelSDK(Ref<IChannel> channel) = 0;
};

/// Starts the SDK and owns the channel. It holds the channel's 101 back until the table of service
/// addresses is filled.
class TovinCore final : public Object, public ITovinCore {
 public:
  void Init(bool isDebug, const std::string& initUrl) override;
  void GetInitExtraData() override;
  bool Exit() override { return _channelSDK->Exit(); }
  OptionalText ExtendFuc(const std::string& funcName, const Json& dictionary) override;
  void ShowExitDialog() override;
  Ref<IChannel> GetChannelSDK() const override { return _channelSDK; }
  void SetChannelSDK(Ref<IChannel> channel) override { _channelSDK = std::move(channel); }

 private:
  sdk_infra::TovinListenerHandler::Interception Intercept(int code, const std::string& data);
  void TakeUrlSourceFromChannel();
  void FillUrlTable();

  Ref<IChannel> _channelSDK;
};

/// Whether the channel's id is below 100. An id that is no integer is an error.
bool IsTestChannel(IChannel& channel);

}  // namespace ostrel::sdk
