/*
 * Gives SDK tests a fixture whose set-up turns the log on, picks English and registers a listener
 * that keeps results in the order they come, so that a test can read back what was reported.
 */
#pragma once

#include "engine/device/preferences.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "sdk_infra/log.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk_infra {

struct ResultLog : Object, TovinSDKListener {
  void OnResult(int code, const std::string& data) override {
    all.emplace_back(code, data);
    // The result is stored first, so `then` can already read it as the last entry of `all`.
    if (then) then(code);
  }

  std::vector<std::pair<int, std::string>> all;
  std::function<void(int)> then;
};

/// App version 1.0.0, in English, with the log on, a server and a listener.
class SdkFixture : public kit::EngineTest {
 protected:
  SdkFixture() { settings.game.version = "1.0.0"; }

  void SetUp() override {
    EngineTest::SetUp();
    SdkLog::EnableLog(true);
    TovinLocalizationManager::SetLanguage("en");
    TovinListenerHandler::Instance().SetListener(results);
  }

  kit::HttpTestServer server;
  Ref<ResultLog> results = New<ResultLog>();
};

}  // namespace ostrel::sdk_infra
