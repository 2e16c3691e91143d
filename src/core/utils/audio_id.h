#pragma once

#include <cstdint>
#include <limits>

#include "core/names.h"

namespace ostrel::core {

/// Hands out the ids of playing sounds, from 2 on. Main thread only.
class AudioId {
 public:
  /// Assign a new one to it to start over.
  static AudioId& Instance() {
    static AudioId INSTANCE;
    return INSTANCE;
  }

  int32_t Get() {
    if (mAudioId == std::numeric_limits<int32_t>::max()) mAudioId = 1;
    return ++mAudioId;
  }

 private:
  int32_t mAudioId = 1;
};

}  // namespace ostrel::core
