#pragma once

#include <string>
#include <vector>

#include "core/events/base_event.h"
#include "core/log/log.h"
#include "core/timers/timer_manager.h"
#include "engine/scene/frame.h"
#include "kit/engine_test.h"

namespace ostrel::core {

using Lines = std::vector<std::string>;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// Keeps the log's lines as the sink gets them.
class RecordingLogger final : public Object, public ILogger {
 public:
  static Ref<RecordingLogger> Install() {
    const auto logger = New<RecordingLogger>();
    Log::Init(logger);
    return logger;
  }

  void Debug(const std::string& message) override { lines_.push_back(message); }
  void Info(const std::string& message) override { lines_.push_back(message); }
  void Warning(const std::string& message) override { lines_.push_back(message); }
  void Error(const std::string& message) override { lines_.push_back(message); }

  Lines Take() { return std::exchange(lines_, {}); }

 private:
  Lines lines_;
};

/// The engine, with timers and events stepped in every frame as the app does it.
class CoreTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimerManager::Init(New<StagehostGetTime>());
    Frame::AddStep(Phase::Update, &TimerManager::Update);
    Frame::AddStep(Phase::Update, &BaseEvent::UpdateAll);
  }
};

/// The message of the error that the action raises; empty when it raises none.
template <class Action>
std::string ErrorOf(Action action) {
  try {
    action();
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace ostrel::core
