#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class TextGraphic;
}

namespace ostrel::devtools {

/// The debug console of debug launches: the last lines of the engine console over everything,
/// errors in red and warnings in yellow. It outlives scene changes.
class DebugConsoleOverlay final : public Behaviour {
  OSTREL_CLASS(DebugConsoleOverlay, Behaviour, "")

 public:
  Weak<TextGraphic> text;
  int maxLines = 12;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// The console may write from any thread.
  struct Lines {
    std::mutex lock;
    std::deque<std::string> lines;
    bool isChanged = false;
  };

  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  int listener_ = 0;
};

}  // namespace ostrel::devtools
