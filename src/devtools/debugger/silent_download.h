#pragma once

namespace ostrel::devtools {

/// What the consoles' start and pause buttons do: say so on the engine console, then resume or
/// pause the background package download, which acts only while remote packages are active.
class SilentDownload {
 public:
  static void StartDown();
  static void PauseDown();
};

}  // namespace ostrel::devtools
