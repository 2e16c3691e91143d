#pragma once

#include <string>
#include <vector>

#include "core/names.h"
#include "engine/input/input.h"
#include "engine/scene/behaviour.h"

namespace ostrel::core {

/// Tells a script when the primary pointer goes down and up, wherever it is.
class CustKey final : public Behaviour {
  OSTREL_CLASS(CustKey, Behaviour, "")

 public:
  /// The last one that has started.
  static Weak<CustKey>& instens();

  /// This and `validKeyList` are only kept for the scripts.
  Callback<void(const std::string& keyName)> keyDown;
  Callback<void()> mouseDown;
  Callback<void()> mouseUp;
  std::vector<KeyCode> validKeyList;

 protected:
  void Start() override { instens() = this; }
  void Update() override;
};

}  // namespace ostrel::core
