/*
 * Tests disk room stepwise, ahead of the writes.
 */
#include "sdk_infra/http/growing_room.h"

#include "base/files.h"

namespace ostrel::sdk_infra {

void GrowingRoom::Check(int64_t length) {
  // From 0, a length of 1572864 takes two checks.
  while (length > checked_) {
    base::files::CheckRoomFor(file_, kStep);
    checked_ += kStep;
  }
}

}  // namespace ostrel::sdk_infra
