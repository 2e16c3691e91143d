#pragma once

#include <string>

#include "engine/canvas/text.h"

namespace ostrel::ui {

/// Types a new content into a label, at an even pace.
class TextTween final : public Behaviour {
  OSTREL_CLASS(TextTween, Behaviour, "")

 public:
  Weak<Text> text;

  void Do(const std::string& content, float duration, const Callback<void()>& onComplete);
  /// Ends every tween of the label; with `complete` they first jump to their ends.
  void Kill(bool complete);
};

}  // namespace ostrel::ui
