#pragma once

#include <string>

#include "kit/temp_folder.h"

namespace ostrel::app {

/// Moves the process into an empty working folder and, where the kernel can, takes away for good
/// its right to change files outside its temporary folders. Make it before any other TempFolder.
class Sandbox {
 public:
  Sandbox();

  bool IsConfined() const { return isConfined_; }

 private:
  bool isConfined_;
  kit::TempFolder workingFolder_;
};

/// Has the text printed if the process crashes, and ends the process unless the next step is
/// announced within a minute.
void AnnounceStep(const std::string& text);

}  // namespace ostrel::app
