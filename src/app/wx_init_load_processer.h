#pragma once

#include "host/startup_processer.h"
#include "net/mini_game/wx_module.h"

namespace ostrel::app {

/// The launch step that a mini-game's app adds to its own list. GameApp does not have it.
class WXInitLoadProcesser final : public host::AppStartupProcesser {
 public:
  void Enter() override {
    net::OstrelWXModule::Initialize();
    SetCompeted();
  }
  void Exist() override {}
};

}  // namespace ostrel::app
