#pragma once

#include <string>

#include "host/launch_records.h"

namespace ostrel::net {

/// The launch record of the mini-game build.
class OstrelWeixinConfigration : public host::LaunchConfigrationObject {
  OSTREL_CLASS(OstrelWeixinConfigration, host::LaunchConfigrationObject, "")

 public:
  bool IsSSL = false;
  bool IsWebSocket = false;
  /// For the game's scripts; the runtime does not read it.
  std::string SoundMapperConfigPath;
};

/// Switches the TCP connections to WebSocket, where the launch record asks for that.
class OstrelWXModule : public Object {
  OSTREL_CLASS(OstrelWXModule, Object, "")

 public:
  static Ref<OstrelWXModule> Instance();

  /// Affects the connects that begin after it.
  static void Initialize();
  static void Release();

 private:
  static Ref<OstrelWeixinConfigration>& configration();

  static inline bool isRelease = true;
};

}  // namespace ostrel::net
