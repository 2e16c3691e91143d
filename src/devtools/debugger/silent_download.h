#pragma once

#include "reflect/callback.h"

namespace ostrel::devtools {

/// How the consoles reach the background package download. The download service fills the two
/// operations in when remote packages are active; without it, start and pause do nothing, as they
/// do whenever remote packages are off.
class SilentDownload {
 public:
  static Callback<void()>& pauseOperation();
  static Callback<void()>& resumeOperation();

  static void Pause();
  static void Resume();
  /// What the consoles' start and pause buttons do: say so on the console, then resume or pause.
  static void StartDown();
  static void PauseDown();
};

}  // namespace ostrel::devtools
