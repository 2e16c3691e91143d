#pragma once

#include "host/startup_processer.h"

namespace ostrel::app {

/// The last launch step of a debug launch: it installs the development source of scripts that the
/// developer settings enable, the code server before the archive. Elsewhere it completes at once.
class RemoteLuaLoadProcesser final : public host::AppStartupProcesser {
 public:
  void Enter() override;
  void Exist() override {}
};

}  // namespace ostrel::app
